/*
 * Turns the recorder's requests into messages posted to the control's window, where
 * ZelViewer::HandleRecorderMessage and HandleMessage act on them. It also reads free disk space
 * and offers a pause that SetInterrupted can end early.
 */
#include "viewercontrol/control/window_recorder_environment.h"

#include <sys/statvfs.h>

#include <ctime>

#include "viewercontrol/control/zel_viewer.h"

namespace pv::viewercontrol {

LocalMoment LocalNow() {
    return LocalMomentOf(std::time(nullptr));
}

std::optional<uint64_t> WindowRecorderEnvironment::FreeBytes(const std::string& folder) {
    struct statvfs disk {};
    if (folder.empty() || ::statvfs(folder.c_str(), &disk) != 0) {
        return std::nullopt;
    }
    // Blocks are counted in units of f_frsize; widening before the multiplication keeps large
    // disks from overflowing.
    return uint64_t{disk.f_bavail} * disk.f_frsize;
}

void WindowRecorderEnvironment::ShowMessage(RecorderMessage message) {
    window::PostMessage(window_, kRecorderMessageBox, static_cast<int64_t>(message), 0);
}

void WindowRecorderEnvironment::NotifyHostLowSpace() {
    window::PostMessage(window_, kRecorderLowSpace, 0, 0);
}

void WindowRecorderEnvironment::PostFileChange() {
    window::PostMessage(window_, kWmChangeFile, 0, 0);
}

void WindowRecorderEnvironment::ArmHourTimer(std::chrono::milliseconds delay) {
    // At least 1 is sent, because a value of 0 in this message stops the timer.
    window::PostMessage(window_, kRecorderHourTimer, std::max<int64_t>(delay.count(), 1), 0);
}

void WindowRecorderEnvironment::StopHourTimer() {
    window::PostMessage(window_, kRecorderHourTimer, 0, 0);
}

bool WindowRecorderEnvironment::Pause(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    // True means the full delay passed. While the flag stays set, further pauses return false at
    // once.
    return !changed_.wait_for(lock, delay, [this] { return interrupted_; });
}

void WindowRecorderEnvironment::SetInterrupted(bool interrupted) {
    {
        std::lock_guard lock(mutex_);
        interrupted_ = interrupted;
    }
    changed_.notify_all();
}

}  // namespace pv::viewercontrol
