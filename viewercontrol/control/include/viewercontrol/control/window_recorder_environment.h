// The recorder's environment inside the control: the system clock (or one a
// test hands in), the free space of the record folder's file system, and
// messages to the control's own window, so that message boxes, the host's
// notices and the hourly timer happen on the user-interface thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/window/window.h"
#include "viewercontrol/record/recorder_environment.h"

namespace pv::viewercontrol {

// Messages the recorder posts to the control's window.
inline constexpr uint32_t kRecorderMessageBox = 0x8000 + 20;  // wParam: a RecorderMessage
inline constexpr uint32_t kRecorderLowSpace = 0x8000 + 21;    // tell the host window
inline constexpr uint32_t kRecorderHourTimer = 0x8000 + 22;   // wParam: ms to arm, 0 to stop

// The local time of the system clock.
LocalMoment LocalNow();

class WindowRecorderEnvironment final : public RecorderEnvironment {
public:
    WindowRecorderEnvironment(window::Handle controlWindow, std::function<LocalMoment()> clock)
        : window_(controlWindow), clock_(std::move(clock)) {}

    LocalMoment Now() override { return clock_(); }
    std::optional<uint64_t> FreeBytes(const std::string& folder) override;
    void ShowMessage(RecorderMessage message) override;
    void NotifyHostLowSpace() override;
    void PostFileChange() override;
    void ArmHourTimer(std::chrono::milliseconds delay) override;
    void StopHourTimer() override;
    bool Pause(std::chrono::milliseconds delay) override;

    // Pauses end at once while interrupted (the control closes).
    void SetInterrupted(bool interrupted);

private:
    const window::Handle window_;
    const std::function<LocalMoment()> clock_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool interrupted_ = false;
};

}  // namespace pv::viewercontrol
