#include "hosted_widget.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include "events.h"
#include "qt_painter.h"

namespace pv::window::detail {

namespace {

int64_t KeyState(const QMouseEvent* e) {
    int64_t keys = 0;
    if (e->buttons() & Qt::LeftButton) {
        keys |= MK_LBUTTON;
    }
    if (e->buttons() & Qt::RightButton) {
        keys |= MK_RBUTTON;
    }
    if (e->modifiers() & Qt::ShiftModifier) {
        keys |= MK_SHIFT;
    }
    if (e->modifiers() & Qt::ControlModifier) {
        keys |= MK_CONTROL;
    }
    return keys;
}

// Client coordinates packed as two unsigned 16-bit values, x low, y high.
int64_t PackPoint(const QMouseEvent* e) {
    QPoint p = e->position().toPoint();
    return static_cast<int64_t>(static_cast<uint16_t>(p.x())) |
           (static_cast<int64_t>(static_cast<uint16_t>(p.y())) << 16);
}

}  // namespace

QEvent::Type WindowEvent::EventType() {
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

HostedWidget::HostedWidget(ControlWindow::MessageHandler onMessage,
                           ControlWindow::PaintHandler onPaint, QWidget* parent)
    : QWidget(parent),
      onMessage_(std::move(onMessage)),
      onPaint_(std::move(onPaint)),
      surface_(std::make_shared<Surface>()) {
    handle_ = HandleTable::instance().addWindow(this, this, surface_);
}

HostedWidget::~HostedWidget() {
    retire();
}

void HostedWidget::retire() {
    if (handle_ != 0) {
        HandleTable::instance().remove(handle_);
    }
    onMessage_ = nullptr;
    onPaint_ = nullptr;
    for (const auto& [id, qtId] : timers_) {
        killTimer(qtId);
    }
    timers_.clear();
}

void HostedWidget::Dispose(HostedWidget* widget) {
    if (widget == nullptr) {
        return;
    }
    widget->retire();
    widget->hide();
    if (widget->delivering()) {
        widget->deleteLater();
    } else {
        delete widget;
    }
}

void HostedWidget::startTimerId(int id, std::chrono::milliseconds period) {
    stopTimerId(id);
    int qtId = startTimer(period);
    if (qtId != 0) {
        timers_[id] = qtId;
    }
}

void HostedWidget::stopTimerId(int id) {
    auto it = timers_.find(id);
    if (it != timers_.end()) {
        killTimer(it->second);
        timers_.erase(it);
    }
}

bool HostedWidget::deliver(const Message& m) {
    if (!onMessage_) {
        return false;
    }
    // A copy: the handler may retire this widget (its control is being
    // destroyed) while it runs.
    auto handler = onMessage_;
    ++delivering_;
    bool handled = handler(m);
    --delivering_;
    return handled;
}

bool HostedWidget::event(QEvent* e) {
    if (e->type() != WindowEvent::EventType()) {
        return QWidget::event(e);
    }
    auto* w = static_cast<WindowEvent*>(e);
    switch (w->request) {
        case Request::Message:
            deliver(w->message);
            break;
        case Request::Frames:
            drawPendingFrames();
            break;
        case Request::Invalidate:
            clearFrames();
            update();
            break;
        case Request::SetTimer:
            startTimerId(w->timerId, w->period);
            break;
        case Request::KillTimer:
            stopTimerId(w->timerId);
            break;
    }
    return true;
}

void HostedWidget::drawPendingFrames() {
    std::vector<Surface::Frame> frames = surface_->take();
    if (frames.empty()) {
        return;
    }
    // A frame covers up every earlier one whose place it overlaps: a
    // picture placed for an older size or scroll position (one still on its
    // way when the panel was resized) goes with the next picture, instead of
    // staying wherever the new ones leave a gap. Frames in places apart, as
    // several pictures in one window, stay side by side.
    for (Surface::Frame& f : frames) {
        std::erase_if(shown_, [&](const Surface::Frame& g) { return g.dest.intersects(f.dest); });
        shown_.push_back(std::move(f));
    }
    update();
}

void HostedWidget::clearFrames() {
    shown_.clear();
}

void HostedWidget::forgetFrames() {
    surface_->take();
    clearFrames();
    update();
}

void HostedWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (onPaint_) {
        QtPainter painter(p);
        auto paint = onPaint_;
        ++delivering_;
        paint(painter, Rect{0, 0, width(), height()});
        --delivering_;
    } else {
        p.fillRect(rect(), Qt::black);
    }
    for (const Surface::Frame& f : shown_) {
        p.drawImage(f.dest, f.image);
    }
}

void HostedWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The frames were placed for the old size: kept, their pieces would
    // show wherever the next frames at the new size leave a gap.
    if (e->size() != e->oldSize()) {
        clearFrames();
    }
}

void HostedWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && onMessage_) {
        deliver({WM_LBUTTONDOWN, KeyState(e), PackPoint(e)});
        return;
    }
    QWidget::mousePressEvent(e);
}

void HostedWidget::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && onMessage_) {
        deliver({WM_LBUTTONDBLCLK, KeyState(e), PackPoint(e)});
        return;
    }
    QWidget::mouseDoubleClickEvent(e);
}

void HostedWidget::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton && onMessage_) {
        deliver({WM_RBUTTONUP, KeyState(e), PackPoint(e)});
        return;
    }
    QWidget::mouseReleaseEvent(e);
}

void HostedWidget::closeEvent(QCloseEvent* e) {
    // A handled WM_CLOSE keeps the window; otherwise it closes as usual.
    if (deliver({WM_CLOSE, 0, 0})) {
        e->ignore();
    } else {
        e->accept();
    }
}

void HostedWidget::timerEvent(QTimerEvent* e) {
    for (const auto& [id, qtId] : timers_) {
        if (qtId == e->timerId()) {
            deliver({WM_TIMER, id, 0});
            return;
        }
    }
    QWidget::timerEvent(e);
}

}  // namespace pv::window::detail
