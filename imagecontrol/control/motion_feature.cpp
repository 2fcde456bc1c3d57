// Motion detection: its settings (motion_state.h), the members that set the
// host's rectangles, and its stage of the frame pipeline, which runs the
// detector (imagecontrol/media/motion_detector.h) and acts on its outcome:
// the motion event, the beep and the mark for the motion mail.
#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Call;
using dispatch::S_OK;
using dispatch::Variant;

class MotionStage final : public frames::FrameStages {
public:
    MotionStage(std::shared_ptr<MotionState> motion, std::shared_ptr<MailState> mail,
                std::shared_ptr<media::Clock> clock, WindowPoster poster)
        : motion_(std::move(motion)),
          mail_(std::move(mail)),
          clock_(std::move(clock)),
          poster_(std::move(poster)),
          detector_(*clock_) {}

    bool WantsFullSize() const override { return motion_->MotionDetectMode.load() > 0; }

    bool MotionTest(const frames::Picture& picture) override {
        media::MotionSettings settings;
        settings.mode = motion_->MotionDetectMode.load();
        settings.sensitivity = motion_->MotionSensitivity.load();
        settings.blockCount = motion_->MotionBlockCount.load();
        if (settings.mode > 0 && settings.blockCount > 0) {
            settings.blocks = motion_->MotionBlocks.get();
        }
        const media::MotionOutcome out = detector_.Run(settings, picture, lastTestTick_);
        motion_->MotionReferenceValid = detector_.referenceValid() ? 1 : 0;
        if (out.postEvent) {
            poster_.PostImageEvent(kEventMotion);
        }
        if (out.beep) {
            poster_.Post(kMsgBeep);
        }
        if (out.clearMailTime) {
            mail_->LastMailTime = 0;
        }
        return out.markMail;
    }

private:
    std::shared_ptr<MotionState> motion_;
    std::shared_ptr<MailState> mail_;
    std::shared_ptr<media::Clock> clock_;
    WindowPoster poster_;
    media::MotionDetector detector_;
    // The tick of the last test. Not the picture's LastFrameTick: the
    // fetchers set that on every hand-over, which would keep any camera
    // faster than five pictures a second from ever being tested.
    std::atomic<uint32_t> lastTestTick_{0};
};

class MotionFeature final : public Feature {
public:
    explicit MotionFeature(FeatureHost& host) : m_(host.records().motion) {
        host.records().frames->AddStage(std::make_shared<MotionStage>(
            m_, host.records().mail, host.records().clock, host.poster()));
    }

    void RegisterMembers(const MemberRegistry& members) override {
        MotionState& m = *m_;
        members.longProperty(dispid::MotionDetectMode, m.MotionDetectMode);
        members.longProperty(dispid::MotionSensitivity, m.MotionSensitivity);
        // 0 to 15 rectangles; any other count is ignored.
        members.longGet(dispid::MotionBlockCount, m.MotionBlockCount);
        members.put(dispid::MotionBlockCount, [&m](const Variant& v) {
            if (v.i4() >= 0 && v.i4() < media::kMotionBlockSlots) {
                m.MotionBlockCount = v.i4();
            }
            return S_OK;
        });
        members.method(dispid::SetMotionBlock, [&m](Call& call) {
            const int32_t index = call.i4(0);
            if (index >= 0 && index < media::kMotionBlockSlots) {
                auto blocks = m.MotionBlocks.get();
                blocks[static_cast<std::size_t>(index)] = {call.i4(1), call.i4(2), call.i4(3),
                                                           call.i4(4)};
                m.MotionBlocks.set(blocks);
            }
            return S_OK;
        });
    }

    // The beep of a positive test, on the window thread.
    bool HandleMessage(const window::Message& message) override {
        if (message.msg != kMsgBeep) {
            return false;
        }
        window::Beep();
        return true;
    }

private:
    std::shared_ptr<MotionState> m_;
};

}  // namespace

std::unique_ptr<Feature> MakeMotionFeature(FeatureHost& host) {
    return std::make_unique<MotionFeature>(host);
}

}  // namespace pv::imagecontrol
