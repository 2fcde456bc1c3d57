// The recording: its settings and flags (recording_state.h), the recorder
// that writes the files (imagecontrol/media/recorder.h), the members that
// start and stop it, and its stage of the frame pipeline.
#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/fetch/camera_family.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Call;
using dispatch::S_OK;
using dispatch::Variant;

class RecordingStage final : public frames::FrameStages {
public:
    RecordingStage(std::shared_ptr<RecordingState> recording, std::shared_ptr<SessionState> session,
                   std::shared_ptr<frames::PictureState> picture)
        : recording_(std::move(recording)),
          session_(std::move(session)),
          picture_(std::move(picture)) {}

    // The recording stores the camera's JPEG as it came and never looks at
    // the decoded pixels: it leaves the decoder free to scale them for the
    // preview (the default WantsFullSize).

    // An open file is closed at once, without an event, so the next frame
    // opens one of the new size.
    void PictureSizeChanged() override { recording_->Writer->CloseFile({}); }
    // The camera's JPEG as it came, with its own size.
    bool Record(const frames::Picture&, std::span<const uint8_t> jpeg) override {
        return recording_->Writer->Frame(
            {jpeg, picture_->ImageWidth.load(), picture_->ImageHeight.load()});
    }

private:
    std::shared_ptr<RecordingState> recording_;
    // Kept alive for the recorder, which changes the session's Status.
    std::shared_ptr<SessionState> session_;
    std::shared_ptr<frames::PictureState> picture_;
};

// A family-4 camera whose sound plays is recorded with it, in the format
// the sound output plays.
std::function<std::optional<avi::AudioFormat>()> SoundWhilePlaying(const ControlRecords& records) {
    return [connection = records.connection,
            audio = records.audio]() -> std::optional<avi::AudioFormat> {
        if (connection->Protocol.load() != kFamilyGoform || audio->AudioOn.load() != 1 ||
            audio->AudioRunning.load() == 0) {
            return std::nullopt;
        }
        return media::SoundFormatOf(audio->PlayerFormat.get());
    };
}

class RecordingFeature final : public Feature {
public:
    explicit RecordingFeature(FeatureHost& host)
        : r_(host.records().recording), session_(host.records().session) {
        RecordingState& r = *r_;
        r.Writer = std::make_shared<media::Recorder>(
            media::RecordingFields{r.RecordRequest, r.RecordAnnounce, r.RecordFileOpen,
                                   r.RecordOpening, session_->Status, r.LockRecord, r.SplitFileMode,
                                   r.SplitFileSpace, r.SplitFileTime, r.ReservedSpace,
                                   [&r] { return r.NormalFilePath.get(); }},
            media::RecorderServices{
                .clock = host.records().clock,
                .post = [poster = host.poster()](int32_t code) { poster.PostImageEvent(code); },
                .soundFormat = SoundWhilePlaying(host.records())});
        host.records().frames->AddStage(
            std::make_shared<RecordingStage>(r_, session_, host.records().picture));
    }

    void RegisterMembers(const MemberRegistry& members) override {
        RecordingState& r = *r_;
        SessionState& s = *session_;
        members.method(dispid::StartRecording, [&r, &s](Call&) {
            // Nothing while a recording is asked for or running.
            const int32_t status = s.Status.load();
            if (status != kStatusRecordRequested && status != kStatusRecording) {
                r.RecordAnnounce = 1;
                r.RecordRequest = 1;
                s.Status = kStatusRecordRequested;
            }
            return S_OK;
        });
        // The next frame closes the file.
        members.method(dispid::StopRecording, [&r](Call&) {
            r.RecordRequest = 0;
            return S_OK;
        });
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
    std::shared_ptr<SessionState> session_;
};

}  // namespace

std::unique_ptr<Feature> MakeRecordingFeature(FeatureHost& host) {
    return std::make_unique<RecordingFeature>(host);
}

}  // namespace pv::imagecontrol
