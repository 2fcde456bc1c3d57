// The recording: its settings and flags (recording_state.h), and its stage
// of the frame pipeline. The recording writer joins here with its own code;
// until then a requested recording only keeps the frames at full size, and
// a new picture size closes the (flagged) file.
#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Call;
using dispatch::S_OK;
using dispatch::Variant;

class RecordingStage final : public frames::FrameStages {
public:
    RecordingStage(std::shared_ptr<RecordingState> recording, WindowPoster poster)
        : recording_(std::move(recording)), poster_(std::move(poster)) {}

    // The recording keeps the camera's picture size.
    bool WantsFullSize() const override { return recording_->RecordRequest.load() != 0; }
    // An open file is closed at once, without an event, so the next frame
    // opens one of the new size.
    void PictureSizeChanged() override { recording_->CloseFile(poster_, {}); }

private:
    std::shared_ptr<RecordingState> recording_;
    WindowPoster poster_;
};

class RecordingFeature final : public Feature {
public:
    explicit RecordingFeature(FeatureHost& host) : r_(host.records().recording) {
        host.records().frames->AddStage(std::make_shared<RecordingStage>(r_, host.poster()));
    }

    void RegisterMembers(const MemberRegistry& members) override {
        RecordingState& r = *r_;
        members.textProperty(dispid::NormalFilePath, r.NormalFilePath);
        members.textProperty(dispid::MotionFilePath, r.MotionFilePath);
        members.longProperty(dispid::SplitFileMode, r.SplitFileMode);
        members.longProperty(dispid::SplitFileSpace, r.SplitFileSpace);
        members.longProperty(dispid::SplitFileTime, r.SplitFileTime);
        // One stored value under two names.
        members.longProperty(dispid::ReservedSpace, r.ReservedSpace);
        members.longProperty(dispid::MinReservedSpace, r.ReservedSpace);
        members.longProperty(dispid::DateHeight, r.DateHeight);
        members.longProperty(dispid::DateWidth, r.DateWidth);
        members.boolProperty(dispid::LockRecord, r.LockRecord);
        members.get(dispid::DuringInitRec, [&r] {
            return Variant::Bool(static_cast<dispatch::VariantBool>(r.RecordOpening.load()));
        });
        members.get(dispid::HaveRecycleFunction,
                    [] { return Variant::Bool(dispatch::VARIANT_FALSE); });
        members.method(dispid::SetRecordText, [&r](Call& call) {
            r.RecordTextMode = call.i4(0);
            r.RecordText.set(call.text(1).str());
            r.RecordTextTransparent = call.i4(2);
            return S_OK;
        });
    }

private:
    std::shared_ptr<RecordingState> r_;
};

}  // namespace

std::unique_ptr<Feature> MakeRecordingFeature(FeatureHost& host) {
    return std::make_unique<RecordingFeature>(host);
}

}  // namespace pv::imagecontrol
