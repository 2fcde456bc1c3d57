// The control's status word: the high byte is always 0xFF, the low byte the
// state. A word "contains" a value P when (word AND P) = P.
#pragma once

#include <cstdint>

namespace pv::viewercontrol {

inline constexpr uint32_t kStatusStop = 0xFF000001;
inline constexpr uint32_t kStatusStreaming = 0xFF000002;
inline constexpr uint32_t kStatusRecordingBit = 0x04;
inline constexpr uint32_t kStatusReconnecting = 0xFF000008;
inline constexpr uint32_t kStatusInitializing = 0xFF000020;
inline constexpr uint32_t kStatusClosing = 0xFF000040;

constexpr bool StatusContains(uint32_t word, uint32_t value) {
    return (word & value) == value;
}

// The word a state takes, with the recording bit kept when `current` has it.
constexpr uint32_t WithRecordingOf(uint32_t current, uint32_t state) {
    return (current & kStatusRecordingBit) != 0 ? (state | kStatusRecordingBit) : state;
}

}  // namespace pv::viewercontrol
