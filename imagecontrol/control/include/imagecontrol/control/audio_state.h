// Camera audio of one image control: the audio thread's flags, the stream
// path and socket of family 4, and the PlayMode bits.
#pragma once

#include <atomic>
#include <cstdint>

#include "imagecontrol/net/socket_client.h"
#include "pv/base/guarded.h"

namespace pv::imagecontrol {

struct AudioState {
    std::atomic<int32_t> EndAudio{0};      // 1 asks the audio thread to end
    std::atomic<int32_t> AudioRunning{0};  // the audio thread runs
    base::TextField<64> AudioPath{"/goform/audio2"};
    std::atomic<int32_t> VideoOn{1}, AudioOn{1};  // bits 0 and 1 of PlayMode
    net::SocketClient AudioSocket;
};

}  // namespace pv::imagecontrol
