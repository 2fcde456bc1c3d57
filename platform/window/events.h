// The Qt events that carry this layer's work to a window's owner thread.
#pragma once

#include <QEvent>

#include <chrono>

#include "platform/window/window.h"

namespace pv::window::detail {

enum class Request {
    Message,     // deliver `message` to the window's handler
    Frames,      // draw the frames waiting on the window's surface
    Invalidate,  // repaint (dropping drawn frames)
    SetTimer,    // start or restart timer `timerId`
    KillTimer,   // stop timer `timerId`
};

class WindowEvent : public QEvent {
public:
    static QEvent::Type EventType();

    explicit WindowEvent(Request r) : QEvent(EventType()), request(r) {}

    Request request;
    Message message;
    int timerId = 0;
    std::chrono::milliseconds period{0};
};

}  // namespace pv::window::detail
