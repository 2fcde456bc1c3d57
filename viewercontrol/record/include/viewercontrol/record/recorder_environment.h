// What the recorder needs from outside: the clock, the free space of the
// record folder's disk, the messages and window timers of its control, and
// the recorder queue of the audio channel. The control hands in the real
// ones; tests hand in a clock and a disk they control.
#pragma once

#include <chrono>
#include <cstdint>
#include <ctime>
#include <optional>
#include <span>
#include <string>

namespace pv::viewercontrol {

// A moment as the recorder uses it: seconds since 1970 and the local date
// and time of that second.
struct LocalMoment {
    std::time_t seconds = 0;
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// The moment of `seconds` with its date and time as `broken` gives them.
LocalMoment MomentOf(std::time_t seconds, const std::tm& broken);
// The moment of `seconds` in the local time zone.
LocalMoment LocalMomentOf(std::time_t seconds);

// The message boxes of the recorder.
enum class RecorderMessage {
    kDiskSpaceUnknown,   // "!!! ERROR : FAIL to get disk space !!!"
    kDiskSpaceTooSmall,  // "!!! ERROR : Disk space is not enough !!!"
    kCheckFilePath,      // "Please check file path is existing or not!"
};
std::string_view TextOf(RecorderMessage message);

class RecorderEnvironment {
public:
    virtual ~RecorderEnvironment() = default;
    virtual LocalMoment Now() = 0;
    // Bytes the caller may still write on the disk of `folder`; nothing when
    // the query fails.
    virtual std::optional<uint64_t> FreeBytes(const std::string& folder) = 0;
    // Shown to the user without holding up the caller.
    virtual void ShowMessage(RecorderMessage message) = 0;
    // Tells the host window that free space is low or cannot be read.
    virtual void NotifyHostLowSpace() = 0;
    // Asks the control's window to fire AviFileChange.
    virtual void PostFileChange() = 0;
    // Arms the control's hourly timer (from any thread), or stops it.
    virtual void ArmHourTimer(std::chrono::milliseconds delay) = 0;
    virtual void StopHourTimer() = 0;
    // Waits; false when the caller is asked to end meanwhile.
    virtual bool Pause(std::chrono::milliseconds delay) = 0;
};

// The audio channel's queue of packets kept for the recorder.
class RecorderAudioQueue {
public:
    virtual ~RecorderAudioQueue() = default;
    // Packets start to be kept; what an earlier recording left is dropped.
    virtual void StartKeeping() = 0;
    virtual void StopKeeping() = 0;
    struct Packet {
        std::span<const uint8_t> sound;
        uint32_t sequence = 0;
    };
    // The oldest kept packet, valid until it is released.
    virtual std::optional<Packet> PeekOldest() = 0;
    virtual void ReleaseOldest() = 0;
};

}  // namespace pv::viewercontrol
