// How workers report to the control: messages posted to the control's own
// window, which the window thread turns into events. The poster is what a
// worker holds of the control; once the window is gone a post does nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "platform/window/window.h"

namespace pv::imagecontrol {

// Messages of the control's window that workers post.
inline constexpr uint32_t kMsgImageEvent = window::WM_USER;           // wParam: event code
inline constexpr uint32_t kMsgStartMail = window::WM_USER + 1;        // no arguments
inline constexpr uint32_t kMsgProbeDone = window::WM_USER + 2;        // wParam: result
inline constexpr uint32_t kMsgSearchDone = window::WM_USER + 3;       // wParam: result
inline constexpr uint32_t kMsgLoginDone = window::WM_USER + 4;        // wParam 0, lParam: result
inline constexpr uint32_t kMsgImageConfigDone = window::WM_USER + 5;  // wParam: result
inline constexpr uint32_t kMsgPanTiltDone = window::WM_USER + 7;      // wParam: result
// Posted by a worker to have the control's window repainted.
inline constexpr uint32_t kMsgRepaint = window::WM_USER + 0x40;
// Posted by the motion test to sound the system's beep.
inline constexpr uint32_t kMsgBeep = window::WM_USER + 0x41;

// Image event codes of GetImageEvent.
enum ImageEvent : int32_t {
    kEventThreadEnded = 0,
    kEventThreadStarted = 1,
    kEventFirstConnection = 2,
    // A camera that had sent pictures is no longer reached; the thread goes
    // on trying, and the next connection reports kEventFirstConnection again.
    kEventConnectionLost = 3,
    kEventThreadNotStarted = 4,
    kEventAlreadyRunning = 5,
    kEventMotion = 6,
    kEventRecordOpened = 8,
    kEventRecordClosed = 9,
    kEventRecordOpenFailed = 11,
    kEventSplitLimit = 12,
    kEventRecordStopped = 13,
    kEventDiskLow = 14,
    kEventSnapshotWritten = 15,
    kEventMailStarted = 16,
    kEventMailFailed = 17,
    kEventMailNotStarted = 18,
    kEventMailSent = 19,
    kEventSessionsPaused = 20,
    kEventNoFirstImage = 21,
    kEventLoginRefused = 22,
    kEventFrameArriving = 26,
    kEventDeviceFound = 27,
    kEventImageSizeChanged = 28,
    kEventPanTiltMoved = 29,
    kEventFramesLost = 1000,
};

class WindowPoster {
public:
    // The window that posts go to; 0 (before and after the window) drops them.
    void attach(window::Handle window) { window_->store(window); }
    window::Handle window() const { return window_->load(); }

    // Posts a message from any thread.
    void Post(uint32_t msg, int64_t wParam = 0, int64_t lParam = 0) const {
        window::PostMessage(window_->load(), msg, wParam, lParam);
    }
    void PostImageEvent(int32_t code, int64_t lParam = 0) const {
        Post(kMsgImageEvent, code, lParam);
    }

private:
    // Shared by every copy, so detaching the control's poster silences the
    // copies its workers hold.
    std::shared_ptr<std::atomic<window::Handle>> window_ =
        std::make_shared<std::atomic<window::Handle>>(0);
};

}  // namespace pv::imagecontrol
