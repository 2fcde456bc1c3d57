/*
 * Lets windows be addressed by handle, also from threads that do not own them. Messages, timer
 * changes and repaint requests become WindowEvents that the handle table posts to the target.
 * Frames take a second path: the pixels are copied into the target's surface, and an event merely
 * announces them. A control's widget stays with the thread that created it, while other threads
 * work through its handle. The event pumps at the end let a caller wait while such events are
 * delivered.
 */
#include "platform/window/window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <cstring>
#include <thread>

#include "events.h"
#include "handle_table.h"
#include "hosted_widget.h"

namespace pv::window {

using detail::HandleTable;
using detail::HostedWidget;
using detail::Request;
using detail::WindowEvent;

namespace {

bool PostRequest(Handle target, std::unique_ptr<WindowEvent> e) {
    return HandleTable::instance().post(target, std::move(e));
}

}  // namespace

// Only queues the message, so the target's handler has not necessarily run on return.
bool PostMessage(Handle target, uint32_t msg, int64_t wParam, int64_t lParam) {
    auto e = std::make_unique<WindowEvent>(Request::Message);
    e->message = {msg, wParam, lParam};
    return PostRequest(target, std::move(e));
}

bool IsWindow(Handle target) {
    return HandleTable::instance().isWindow(target);
}

struct ControlWindow::Impl {
    QPointer<HostedWidget> widget;  // touched on the owner thread only
    Handle handle = 0;
    QThread* owner = nullptr;

    bool onOwnerThread() const { return QThread::currentThread() == owner; }
};

ControlWindow::ControlWindow(MessageHandler onMessage, PaintHandler onPaint)
    : impl_(std::make_unique<Impl>()) {
    auto* w = new HostedWidget(std::move(onMessage), std::move(onPaint));
    impl_->widget = w;
    impl_->handle = w->handle();
    // The constructing thread becomes the owner, and setTimer() and killTimer() compare against
    // it.
    impl_->owner = QThread::currentThread();
}

ControlWindow::~ControlWindow() {
    // Null when its host already destroyed it.
    HostedWidget::Dispose(impl_->widget.data());
}

Handle ControlWindow::handle() const {
    return impl_->handle;
}

// Works on the widget directly, so it belongs on the owner thread. A parent of 0 makes the control
// a window of its own.
void ControlWindow::attach(Handle parent, int width, int height) {
    HostedWidget* w = impl_->widget.data();
    if (w == nullptr) {
        return;
    }
    QWidget* host = parent != 0 ? HandleTable::instance().widget(parent) : nullptr;
    // Changing the parent hides a widget, hence the show() at the end. With a host that no longer
    // exists the control is detached, resized and left hidden.
    w->setParent(host);
    w->resize(width, height);
    if (parent != 0 && host == nullptr) {
        return;  // the host window is gone: nothing to show in
    }
    w->show();
}

void ControlWindow::invalidate() {
    PostRequest(impl_->handle, std::make_unique<WindowEvent>(Request::Invalidate));
}

void ControlWindow::setTimer(int id, std::chrono::milliseconds period) {
    // On the owner thread the timer changes at once. From another thread the id and period travel
    // in an event and take effect when the owner handles it.
    if (impl_->onOwnerThread()) {
        if (HostedWidget* w = impl_->widget.data()) {
            w->startTimerId(id, period);
        }
        return;
    }
    auto e = std::make_unique<WindowEvent>(Request::SetTimer);
    e->timerId = id;
    e->period = period;
    PostRequest(impl_->handle, std::move(e));
}

void ControlWindow::killTimer(int id) {
    if (impl_->onOwnerThread()) {
        if (HostedWidget* w = impl_->widget.data()) {
            w->stopTimerId(id);
        }
        return;
    }
    auto e = std::make_unique<WindowEvent>(Request::KillTimer);
    e->timerId = id;
    PostRequest(impl_->handle, std::move(e));
}

Handle GetDC(Handle window) {
    return HandleTable::instance().deviceContext(window);
}

bool DrawFrame(Handle target, const ImageView& frame, const Rect& dest) {
    // Limits a picture to 16384 x 16384 pixels, which at 4 bytes each is 1 GiB.
    constexpr int kMaxSide = 16384;
    if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0 ||
        frame.width > kMaxSide || frame.height > kMaxSide || frame.stride < frame.width ||
        dest.width() <= 0 || dest.height() <= 0) {
        return false;
    }
    std::shared_ptr<detail::Surface> surface = HandleTable::instance().surface(target);
    if (!surface) {
        return false;  // gone, the screen, or a window without a surface
    }
    QImage image = surface->pictureFor(QSize(frame.width, frame.height));
    if (image.isNull()) {
        return false;
    }
    for (int y = 0; y < frame.height; ++y) {
        // Rows start stride pixels apart, but only width pixels are copied: with a width of 640
        // and a stride of 656, the last 16 of each row are skipped. After the copy the caller may
        // reuse its buffer.
        std::memcpy(image.scanLine(y), frame.pixels + static_cast<size_t>(y) * frame.stride,
                    static_cast<size_t>(frame.width) * sizeof(uint32_t));
    }
    surface->put({std::move(image), QRect(dest.left, dest.top, dest.width(), dest.height())});
    // The frame is stored before the flag is tested, so a repaint that follows finds it. The
    // exchange returns the old value: the first frame sees false and posts, and later ones see
    // true and post nothing while the flag stays set. A fast sender thus does not flood the event
    // queue.
    if (!surface->repaintPosted.exchange(true)) {
        return PostRequest(target, std::make_unique<WindowEvent>(Request::Frames));
    }
    return true;
}

void Beep() {
    // Beeping needs the widget application. With a plain core application, or none, the call is
    // silent.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        QApplication::beep();
    }
}

void ProcessEvents(std::chrono::milliseconds maxTime) {
    if (QCoreApplication::instance() == nullptr) {
        return;
    }
    // Without a time limit this makes one pass over the pending events. With one, it goes on until
    // the time is up or nothing is pending.
    if (maxTime.count() <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    } else {
        QCoreApplication::processEvents(QEventLoop::AllEvents, static_cast<int>(maxTime.count()));
    }
}

// The condition is tested before anything else, so one that already holds succeeds even with a
// timeout of zero. It runs on the calling thread, between rounds of events.
bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    if (QCoreApplication::instance() == nullptr) {
        // Nothing to deliver: wait for the condition alone.
        while (!pred()) {
            if (Clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // A ticking timer bounds each wait for more events, so the deadline is
    // noticed even when nothing else happens.
    QTimer tick;
    tick.setInterval(10);
    tick.start();
    while (!pred()) {
        if (Clock::now() >= deadline) {
            // The condition may have come true since the loop tested it, so it is asked once more
            // before giving up.
            return pred();
        }
        // Sleeps until an event arrives. The tick wakes it about every 10 ms, so the deadline is
        // overrun by roughly that much plus the time the handlers take.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

}  // namespace pv::window
