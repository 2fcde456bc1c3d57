// Motion detection: its settings (motion_state.h) and its stage of the frame
// pipeline. The detector joins here with its own code; until then motion
// detection only keeps the frames at full size while it is on.
#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"

namespace pv::imagecontrol {

namespace {

class MotionStage final : public frames::FrameStages {
public:
    explicit MotionStage(std::shared_ptr<MotionState> motion) : motion_(std::move(motion)) {}

    bool WantsFullSize() const override { return motion_->MotionDetectMode.load() > 0; }

private:
    std::shared_ptr<MotionState> motion_;
};

class MotionFeature final : public Feature {
public:
    explicit MotionFeature(FeatureHost& host) : m_(host.records().motion) {
        host.records().frames->AddStage(std::make_shared<MotionStage>(m_));
    }

    void RegisterMembers(const MemberRegistry& members) override {
        members.longProperty(dispid::MotionDetectMode, m_->MotionDetectMode);
        members.longProperty(dispid::MotionSensitivity, m_->MotionSensitivity);
        members.longProperty(dispid::MotionBlockCount, m_->MotionBlockCount);
    }

private:
    std::shared_ptr<MotionState> m_;
};

}  // namespace

std::unique_ptr<Feature> MakeMotionFeature(FeatureHost& host) {
    return std::make_unique<MotionFeature>(host);
}

}  // namespace pv::imagecontrol
