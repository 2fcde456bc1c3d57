// Probing, login and the camera's configuration: the ends of the threaded
// probe (WM_USER+2), login (WM_USER+4) and image-settings read (WM_USER+5),
// over the camera configuration record (camera_config.h). The workers and
// members join here with their own code.
#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Variant;

class AdminFeature final : public Feature {
public:
    explicit AdminFeature(FeatureHost& host) : host_(host), config_(host.records().config) {}

    void RegisterMembers(const MemberRegistry&) override {}

    bool HandleMessage(const window::Message& m) override {
        const auto result = static_cast<int32_t>(m.wParam);
        switch (m.msg) {
            case kMsgProbeDone:
                host_.FireEvent(event::EndProbeDevice, {Variant::I4(result)});
                return true;
            case kMsgLoginDone:
                // Only a report with wParam 0 is an end of the login.
                if (m.wParam == 0) {
                    host_.FireEvent(event::EndLoginCamera,
                                    {Variant::I4(static_cast<int32_t>(m.lParam))});
                }
                return true;
            case kMsgImageConfigDone: {
                const auto& r = config_->ImageConfigResult;
                host_.FireEvent(
                    event::EndGetImageConfig,
                    {Variant::I4(result), Variant::I2(r[0].load()), Variant::I2(r[1].load()),
                     Variant::I2(r[2].load()), Variant::I2(r[3].load()), Variant::I2(r[4].load()),
                     Variant::I2(r[5].load()), Variant::I2(r[6].load())});
                return true;
            }
            default:
                return false;
        }
    }

    void WakeWorkers() override { config_->ConfigSocket.CloseConnection(); }

private:
    FeatureHost& host_;
    std::shared_ptr<CameraConfig> config_;
};

}  // namespace

std::unique_ptr<Feature> MakeAdminFeature(FeatureHost& host) {
    return std::make_unique<AdminFeature>(host);
}

}  // namespace pv::imagecontrol
