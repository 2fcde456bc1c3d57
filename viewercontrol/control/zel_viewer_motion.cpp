// Motion detection in the control: timer 6 compares the picture shown now
// with the last one examined and acts on motion as MotionDetectMode asks.
#include "viewercontrol/control/motion_picture.h"
#include "viewercontrol/control/zel_viewer.h"
#include "viewercontrol/control/zelviewer_members.h"

namespace pv::viewercontrol {

using dispatch::S_OK;
using dispatch::Variant;
using namespace std::chrono_literals;

namespace {

constexpr auto kFirstMotionTick = 500ms;
constexpr auto kMotionTick = 150ms;
// Pictures are not compared for this long after the stream came up.
constexpr auto kSettleAfterStreamDown = 3500ms;
constexpr int32_t kBeepBit = 1;
constexpr int32_t kPictureAndMailBit = 4;
constexpr int kMotionCaptureFlag = 3;
// Posted to the host window at every motion acted on.
constexpr uint32_t kHostMotionMessage = window::WM_USER + 1;

}  // namespace

void ZelViewer::RegisterMotionMembers() {
    onGet(dispid::MotionDetectMode, [this] { return Variant::I4(motionDetectMode_); });
    onPut(dispid::MotionDetectMode, [this](const Variant& v) {
        motionDetectMode_ = v.i4();
        motionArmed_ = false;
        if (motionDetectMode_ > 0) {
            window_->setTimer(timer::Motion, kFirstMotionTick);
        } else {
            window_->killTimer(timer::Motion);
        }
        return S_OK;
    });
}

void ZelViewer::OnMotionTick() {
    if (motionDetectMode_ <= 0) {
        return;
    }
    window_->killTimer(timer::Motion);
    const auto now = std::chrono::steady_clock::now();
    if (!StatusContains(shared_->status.load(), kStatusStreaming)) {
        streamDownTime_ = now;
    } else if (const uint32_t count = shared_->parser.packetCounter.load();
               now - streamDownTime_ > kSettleAfterStreamDown && count != motionPacketCount_) {
        motionPacketCount_ = count;
        if (IsOpen()) {
            // Captured straight into the detector's buffer, which becomes
            // the reference when examined: the capture still views it.
            const FrameRenderer::CaptureView capture =
                renderer_->CaptureInto(kMotionCaptureFlag, motion_.picture());
            const std::span<const MotionRect> rectangles(
                motionRects_.data(), static_cast<std::size_t>(std::max(motionBlockCount_, 0)));
            if (capture.size > 0 &&
                motion_.Detect(capture.width, capture.height, motionSensitivity_, rectangles)) {
                if (motionArmed_) {
                    ActOnMotion(capture);
                }
                motionArmed_ = true;
            }
        }
    }
    window_->setTimer(timer::Motion, kMotionTick);
}

void ZelViewer::ActOnMotion(const FrameRenderer::CaptureView& capture) {
    FireEvent(event::OnMotion, {});
    if ((motionDetectMode_ & kBeepBit) != 0 && services_.beep) {
        services_.beep();
    }
    // The mail goes out only with a picture that was written.
    if ((motionDetectMode_ & kPictureAndMailBit) != 0 && !lockEmailFile_ &&
        SaveMotionPicture(motionFileName_, capture)) {
        FireEvent(event::SendEmail, {});
    }
    window::PostMessage(mainhWnd_, kHostMotionMessage, ctrlIndex_, 0);
}

}  // namespace pv::viewercontrol
