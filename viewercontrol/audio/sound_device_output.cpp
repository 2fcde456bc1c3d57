#include "viewercontrol/audio/sound_device_output.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

#include "pv/audio/pcm_output.h"

namespace pv::viewercontrol {

namespace {

using namespace std::chrono_literals;

constexpr audio::PcmFormat kCameraSound{8000, 1, 16};
constexpr std::size_t kPieceBytes = 4000;  // 250 ms
constexpr std::size_t kQueuedPieces = 40;
// How long one packet waits for the device to make room before the rest of
// it is dropped; a stop of the playback thread is never held up longer.
constexpr auto kRoomWait = 300ms;
constexpr auto kRoomPoll = 10ms;

struct Device {
    std::mutex mutex;
    bool opened = false;
    std::unique_ptr<audio::PcmOutput> output;

    void Play(std::span<const uint8_t> pcm) {
        std::lock_guard lock(mutex);
        if (!opened) {
            opened = true;  // one try: a missing device is not asked again
            output = audio::OpenPcmOutput(kCameraSound, kPieceBytes * kQueuedPieces, kPieceBytes);
        }
        if (!output) {
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + kRoomWait;
        while (!pcm.empty()) {
            const long taken = output->Write(pcm);
            if (taken < 0) {
                output.reset();  // a failed device stays silent from now on
                return;
            }
            pcm = pcm.subspan(static_cast<std::size_t>(taken));
            if (pcm.empty() || std::chrono::steady_clock::now() >= deadline) {
                return;
            }
            std::this_thread::sleep_for(kRoomPoll);
        }
    }
};

}  // namespace

PcmOutput SoundDeviceOutput() {
    auto device = std::make_shared<Device>();
    return [device](std::span<const uint8_t> pcm) { device->Play(pcm); };
}

}  // namespace pv::viewercontrol
