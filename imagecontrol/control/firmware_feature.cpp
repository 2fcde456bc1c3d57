// Firmware upload: the file and the progress that UpdataP reads, in a record
// of the feature's own. The upload worker and UpdateFirmware join here with
// their own code.
#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Variant;

struct FirmwareState {
    base::TextField<260> FirmwareUploadFile{""};
    std::atomic<double> UploadProgress{0.0};  // fraction of the file sent
};

class FirmwareFeature final : public Feature {
public:
    explicit FirmwareFeature(FeatureHost&) {}

    void RegisterMembers(const MemberRegistry& members) override {
        members.get(dispid::UpdataP, [f = f_] { return Variant::R8(f->UploadProgress.load()); });
    }

private:
    std::shared_ptr<FirmwareState> f_ = std::make_shared<FirmwareState>();
};

}  // namespace

std::unique_ptr<Feature> MakeFirmwareFeature(FeatureHost& host) {
    return std::make_unique<FirmwareFeature>(host);
}

}  // namespace pv::imagecontrol
