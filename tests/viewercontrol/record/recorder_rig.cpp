/*
 * Drives a real Recorder with a hand-set clock, a fixed amount of free disk space and audio
 * packets queued by the test. The environment notes messages, timer requests and pauses for later
 * checks, and its methods share one mutex. The rig announces a stream, posts a start or stop
 * request, runs a cycle to have it handled, and then feeds frames as a header followed by a body.
 * What was recorded is found by listing the rig's folder.
 */
#include "recorder_rig.h"

#include <algorithm>

namespace pv::viewercontrol::testing {

LocalMoment RigEnvironment::Now() {
    std::lock_guard lock(mutex);
    // The rig's own clock, in universal time whatever the machine's zone.
    std::tm broken{};
    ::gmtime_r(&seconds, &broken);
    return MomentOf(seconds, broken);
}

std::optional<uint64_t> RigEnvironment::FreeBytes(const std::string&) {
    std::lock_guard lock(mutex);
    // The path is ignored. The count lets a test see how often the space was asked for.
    ++freeQueries;
    return freeBytes;
}

void RigEnvironment::ShowMessage(RecorderMessage message) {
    std::lock_guard lock(mutex);
    messages.emplace_back(TextOf(message));
}

// The delay is only noted; nothing fires later.
void RigEnvironment::ArmHourTimer(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex);
    timerArms.push_back(delay.count());
}

// Returns at once and moves the clock instead of sleeping. The clock takes whole seconds only:
// 1500 ms adds 1 second to it but 1500 ms to pausedFor.
bool RigEnvironment::Pause(std::chrono::milliseconds delay) {
    std::lock_guard lock(mutex);
    pausedFor += delay;
    seconds += static_cast<std::time_t>(delay.count() / 1000);
    return true;
}

void RigEnvironment::SetNow(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    std::lock_guard lock(mutex);
    // timegm reads the fields as universal time, matching the gmtime_r in Now, so the moment set
    // comes back unchanged in any zone.
    seconds = ::timegm(&t);
}

void RigEnvironment::Advance(std::chrono::seconds by) {
    std::lock_guard lock(mutex);
    seconds += static_cast<std::time_t>(by.count());
}

void RigAudioQueue::StartKeeping() {
    keeping = true;
    ++starts;
}

std::optional<RecorderAudioQueue::Packet> RigAudioQueue::PeekOldest() {
    if (packets.empty()) {
        return std::nullopt;
    }
    return Packet{packets.front().second, packets.front().first};
}

void RigAudioQueue::ReleaseOldest() {
    // pop_front on an empty deque is undefined, so call this only after PeekOldest has returned a
    // packet.
    packets.pop_front();
}

void RigAudioQueue::Add(uint32_t sequence, uint8_t fill) {
    packets.emplace_back(sequence, std::vector<uint8_t>(kAudioChunkBytes, fill));
}

RecorderRig::RecorderRig() {
    env->SetNow(2024, 5, 17, 10, 20, 30);
    recorder = std::make_unique<Recorder>(RecorderWords{status, xStatus, recording}, env);
    recorder->SetFilePath(folder.path().string());
}

RecorderRig::~RecorderRig() {
    // Ends the recorder while the environment, the folder and the status words it was given still
    // exist.
    recorder.reset();
}

void RecorderRig::StreamUp(uint32_t fps, uint32_t bitRate, uint8_t videoMode) {
    // The byte stops at 255. A plain cast would turn 300 into 44.
    recorder->OnControlFrame(bitRate, fps, static_cast<uint8_t>(std::min<uint32_t>(fps, 255)),
                             videoMode, "Rig Camera");
}

void RecorderRig::Start() {
    recorder->RequestStart();
    Cycle();
}

void RecorderRig::Stop() {
    recorder->RequestStop(true);
    Cycle();
}

std::string RecorderRig::BodyOf(const RigFrame& frame) {
    // The fill byte repeats every 256 frames, so the bodies of 1 and 257 have the same content.
    return std::string(frame.length, static_cast<char>(frame.sequence & 0xFF));
}

void RecorderRig::RecordFrames(uint32_t count, std::size_t length) {
    StreamUp(25);
    Start();
    for (uint32_t s = 1; s <= count; ++s) {
        // Only the first frame is a key frame.
        Frame({s, s == 1, 0, length});
    }
}

void RecorderRig::Frame(const RigFrame& frame) {
    StreamFrameHeader header;
    header.sequence = frame.sequence;
    header.frameKind = frame.key ? kKeyFrame : 1;
    header.bodyLength = static_cast<uint32_t>(frame.length);
    header.year = 2024;
    header.month = 5;
    header.day = 17;
    header.hour = 12;
    header.minute = 30;
    header.second = frame.second;
    recorder->OnVideoHeader(header, true);
    const std::string body = BodyOf(frame);
    ++frameCounter;
    recorder->OnVideoFrame(header,
                           std::span(reinterpret_cast<const uint8_t*>(body.data()), body.size()),
                           frameCounter);
}

std::vector<std::filesystem::path> RecorderRig::Files(const std::string& extension) const {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().extension() == extension) {
            files.push_back(entry.path());
        }
    }
    // directory_iterator promises no order, so the paths are sorted to give tests a stable one.
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace pv::viewercontrol::testing
