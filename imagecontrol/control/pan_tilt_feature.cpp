// Pan and tilt: the position the stream reports (pan_tilt_state.h) and the
// end of a pan/tilt command's worker (WM_USER+7). The commands join here
// with their own code.
#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Variant;

class PanTiltFeature final : public Feature {
public:
    explicit PanTiltFeature(FeatureHost& host) : host_(host), pt_(host.records().panTilt) {}

    void RegisterMembers(const MemberRegistry& members) override {
        members.longGet(dispid::PTCoordinatesX, pt_->PTCoordinatesX);
        members.longGet(dispid::PTCoordinatesY, pt_->PTCoordinatesY);
    }

    bool HandleMessage(const window::Message& m) override {
        if (m.msg != kMsgPanTiltDone) {
            return false;
        }
        host_.FireEvent(event::EndPTCmd, {Variant::I4(static_cast<int32_t>(m.wParam))});
        return true;
    }

private:
    FeatureHost& host_;
    std::shared_ptr<PanTiltState> pt_;
};

}  // namespace

std::unique_ptr<Feature> MakePanTiltFeature(FeatureHost& host) {
    return std::make_unique<PanTiltFeature>(host);
}

}  // namespace pv::imagecontrol
