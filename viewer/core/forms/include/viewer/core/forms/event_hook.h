// Hands the events of one widget to a handler before the widget sees them,
// so a subsystem can handle the mouse and key events of a window part that
// the passive design only shows. The hook ends with the widget or with
// itself, whichever comes first.
#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace pv::viewer {

class EventHook : public QObject {
public:
    // `handler` returns true when it consumed the event.
    EventHook(QWidget& target, std::function<bool(QEvent&)> handler);
    ~EventHook() override;
    EventHook(const EventHook&) = delete;
    EventHook& operator=(const EventHook&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> target_;
    std::function<bool(QEvent&)> handler_;
};

// The button number of a mouse event as the handlers know it: 1 left,
// 2 right, 4 middle, 0 any other.
int ButtonNumber(Qt::MouseButton button);

}  // namespace pv::viewer
