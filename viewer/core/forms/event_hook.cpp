/*
 * Passes the events of one widget to a callback through a Qt event filter, from construction until
 * the hook is destroyed; ButtonNumber turns Qt mouse buttons into numbers.
 */
#include "viewer/core/forms/event_hook.h"

#include <QWidget>

namespace pv::viewer {

EventHook::EventHook(QWidget& target, std::function<bool(QEvent&)> handler)
    : target_(&target), handler_(std::move(handler)) {
    target.installEventFilter(this);
}

EventHook::~EventHook() {
    if (target_ != nullptr) {
        target_->removeEventFilter(this);
    }
}

bool EventHook::eventFilter(QObject* watched, QEvent* event) {
    if (watched == target_.data() && handler_) {
        // True from the handler stops the event before the target sees it; false lets it through.
        return handler_(*event);
    }
    return false;
}

int ButtonNumber(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return 1;
        case Qt::RightButton:
            return 2;
        case Qt::MiddleButton:
            return 4;
        default:
            return 0;
    }
}

}  // namespace pv::viewer
