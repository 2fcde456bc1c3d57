// Snapshots, captures and resized picture files: the members Snapshot,
// Capture and ImageResize, and the snapshot stage of the frame pipeline,
// which serves a pending request with the frame's picture as a JPEG file.
#include "imagecontrol/control/feature.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/member_results.h"
#include "imagecontrol/media/image_file_resize.h"

namespace pv::imagecontrol {

namespace {

using dispatch::Call;
using dispatch::E_INVALIDARG;
using dispatch::HRESULT;
using dispatch::S_OK;
using dispatch::Variant;

// How long Snapshot waits for a frame to serve it; the request then stays
// for the next frame.
constexpr std::chrono::milliseconds kSnapshotWait{5000};

class SnapshotStage final : public frames::FrameStages {
public:
    SnapshotStage(std::shared_ptr<SnapshotState> snapshot, WindowPoster poster)
        : snapshot_(std::move(snapshot)), poster_(std::move(poster)) {}

    bool WantsFullSize() const override { return snapshot_->Desk.pending(); }

    void Snapshot(const frames::Picture& picture) override {
        const std::optional<media::SnapshotDesk::Request> request = snapshot_->Desk.Take();
        if (!request) {
            return;
        }
        const bool written = media::SavePicture(picture, request->captureSize, request->file);
        // The host hears of every served request; whether the file was
        // written goes to a waiting Snapshot.
        poster_.PostImageEvent(kEventSnapshotWritten);
        snapshot_->Desk.Served(request->ticket, written);
    }

private:
    std::shared_ptr<SnapshotState> snapshot_;
    WindowPoster poster_;
};

class SnapshotFeature final : public Feature {
public:
    explicit SnapshotFeature(FeatureHost& host) : s_(host.records().snapshot) {
        host.records().frames->AddStage(std::make_shared<SnapshotStage>(s_, host.poster()));
    }

    void RegisterMembers(const MemberRegistry& members) override {
        media::SnapshotDesk& desk = s_->Desk;
        members.method(dispid::Snapshot, [&desk](Call& call) -> HRESULT {
            call.result() = Variant::I4(kFailed);
            if (call.text(0).isNull()) {
                return E_INVALIDARG;
            }
            const uint64_t ticket = desk.Leave(std::string(call.text(0).str()), std::nullopt);
            const std::optional<bool> written = desk.Wait(ticket, kSnapshotWait);
            call.result() = Variant::I4(written.value_or(false) ? kDone : kFailed);
            return S_OK;
        });
        members.method(dispid::Capture, [&desk](Call& call) -> HRESULT {
            if (call.text(0).isNull()) {
                return E_INVALIDARG;
            }
            desk.Leave(std::string(call.text(0).str()), call.i4(1));
            return S_OK;
        });
        members.method(dispid::ImageResize, [](Call& call) -> HRESULT {
            call.result() = Variant::I4(kFailed);
            if (call.text(0).isNull()) {
                return E_INVALIDARG;
            }
            const bool resized = media::ResizeImageFile(std::string(call.text(0).str()), call.i4(1),
                                                        call.i4(2), call.i4(3));
            call.result() = Variant::I4(resized ? kDone : kFailed);
            return S_OK;
        });
    }

private:
    std::shared_ptr<SnapshotState> s_;
};

}  // namespace

std::unique_ptr<Feature> MakeSnapshotFeature(FeatureHost& host) {
    return std::make_unique<SnapshotFeature>(host);
}

}  // namespace pv::imagecontrol
