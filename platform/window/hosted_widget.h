// The widget behind every window handle that a control or a host panel owns:
// it receives posted messages, paints through the control's paint handler,
// draws the frames handed to its surface, and turns mouse input, closing and
// timers into messages.
#pragma once

#include <QImage>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

#include "handle_table.h"
#include "platform/window/window.h"

namespace pv::window::detail {

class HostedWidget : public QWidget {
public:
    HostedWidget(ControlWindow::MessageHandler onMessage, ControlWindow::PaintHandler onPaint,
                 QWidget* parent = nullptr);
    ~HostedWidget() override;

    Handle handle() const { return handle_; }
    // Stops every call into the handlers and takes the handle out of the
    // table; then the widget can be deleted safely, or later when it is in
    // the middle of a delivery.
    void retire();
    bool delivering() const { return delivering_ > 0; }
    // Retires and hides the widget and deletes it: at once, or later when
    // it is in the middle of a delivery (its owner is destroyed from inside
    // its own message handler). Nothing for null.
    static void Dispose(HostedWidget* widget);

    // Drops the frames drawn and those waiting to be drawn (owner thread).
    void forgetFrames();

    void startTimerId(int id, std::chrono::milliseconds period);
    void stopTimerId(int id);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void timerEvent(QTimerEvent* e) override;

private:
    bool deliver(const Message& m);
    void drawPendingFrames();
    void clearFrames();

    ControlWindow::MessageHandler onMessage_;
    ControlWindow::PaintHandler onPaint_;
    std::shared_ptr<Surface> surface_;
    Handle handle_ = 0;
    std::vector<Surface::Frame> shown_;  // frames on show, over the painted background

    std::map<int, int> timers_;  // our timer id -> Qt's timer id
    int delivering_ = 0;
};

}  // namespace pv::window::detail
