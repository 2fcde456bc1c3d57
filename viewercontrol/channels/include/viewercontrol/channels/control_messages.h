// Messages that the receive thread posts to the control's own window, so
// that what belongs to the user-interface thread (message boxes, window
// timers) happens there.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/window/window.h"

namespace pv::viewercontrol {

inline constexpr uint32_t kWmApp = 0x8000;
// wParam: a MessageText. The box is shown on the user-interface thread; the
// receive thread goes on.
inline constexpr uint32_t kShowMessageBoxMessage = kWmApp + 1;
// wParam 1 arms the keep-alive timer, 0 kills it.
inline constexpr uint32_t kKeepAliveTimerMessage = kWmApp + 2;
// The stream channel was started by the control frame: the audio channel
// starts now.
inline constexpr uint32_t kStreamStartedMessage = kWmApp + 3;

enum class MessageText : int64_t {
    kControlFrameAgain = 1,
    kUnknownTimer = 2,
};

// The fixed text of a message; empty for an unknown number.
std::string_view TextOf(MessageText text);

}  // namespace pv::viewercontrol
