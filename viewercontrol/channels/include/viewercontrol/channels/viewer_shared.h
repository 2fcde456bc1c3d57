// Single words that the control's user-interface thread and its receive
// thread both use, each an atomic written whole. The control owns them for
// its whole life; an open control's receive thread shares them.
#pragma once

#include <atomic>
#include <cstdint>

#include "viewercontrol/protocol/packet_parser.h"
#include "viewercontrol/protocol/status_word.h"

namespace pv::viewercontrol {

inline constexpr uint8_t kVideoModeUnknown = 255;

struct ViewerShared {
    std::atomic<uint32_t> status{kStatusStop};
    // A value the host may read and write; a control reconnect writes 0, a
    // stream reconnect 1.
    std::atomic<int32_t> xStatus{0};
    // The host's Recording property, kept by the recorder.
    std::atomic<bool> recording{false};
    // From the control frame's successful stream start to the next
    // reconnect or open.
    std::atomic<bool> connected{false};
    // Set by the keep-alive timer while pictures arrive, taken by the
    // receive cycle.
    std::atomic<bool> keepAliveDue{false};
    ParserFlags parser;
    // The per-frame motion values go to the renderer while set.
    std::atomic<bool> motionValuesOn{false};
    // Video frames the renderer accepted since the control channel opened.
    std::atomic<uint32_t> framesAccepted{0};
    // Fields of the last control frame.
    std::atomic<uint32_t> bitRate{0};
    std::atomic<uint32_t> frameRate{0};
    std::atomic<uint8_t> videoMode{kVideoModeUnknown};
    std::atomic<uint8_t> frameRateByte{0};
};

}  // namespace pv::viewercontrol
