// Camera audio of one image control: the audio thread's flags, the stream
// path and socket of family 4, the PlayMode bits and the sound format.
#pragma once

#include <atomic>
#include <cstdint>

#include "pv/audio/pcm_output.h"
#include "pv/base/guarded.h"
#include "pv/net/socket_client.h"

namespace pv::imagecontrol {

struct AudioState {
    std::atomic<int32_t> EndAudio{0};      // 1 asks the audio thread to end
    std::atomic<int32_t> AudioRunning{0};  // the audio thread runs
    base::TextField<64> AudioPath{"/goform/audio2"};
    std::atomic<int32_t> VideoOn{1}, AudioOn{1};  // bits 0 and 1 of PlayMode
    net::SocketClient AudioSocket;
    // The format of the sound output (the last packet's), which a recording
    // opened while the sound plays takes for its audio stream.
    base::Guarded<audio::PcmFormat> PlayerFormat{audio::PcmFormat{8000, 1, 16}};
};

}  // namespace pv::imagecontrol
