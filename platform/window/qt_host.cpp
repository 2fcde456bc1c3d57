/*
 * Connects the handle-based window interface with Qt's own objects. It provides the QApplication
 * if the process has none, turns handles into widgets, and wraps a hosted widget as a panel. An
 * ordinary widget can also be registered, which gives it a child object with a handle. A message
 * posted to that handle arrives there as a WindowEvent and goes on to the registered function.
 */
#include "platform/window/qt_host.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <array>

#include "events.h"
#include "handle_table.h"
#include "hosted_widget.h"

namespace pv::window {

using detail::HandleTable;

// QApplication keeps referring to argc and argv as long as it lives, so they are stored here. They
// are declared before app and therefore outlast it on destruction.
struct Application::Impl {
    int argc = 1;
    std::array<char, 3> name{'p', 'v', '\0'};
    std::array<char*, 2> argv{name.data(), nullptr};
    std::unique_ptr<QApplication> app;  // null when another one existed
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
    // An application object that already exists is used as it is and stays with its owner.
    if (QCoreApplication::instance() == nullptr) {
        impl_->app = std::make_unique<QApplication>(argc, argv);
    }
}

Application::Application() : impl_(std::make_unique<Impl>()) {
    if (QCoreApplication::instance() == nullptr) {
        impl_->app = std::make_unique<QApplication>(impl_->argc, impl_->argv.data());
    }
}

Application::~Application() = default;

int Application::exec() {
    return QApplication::exec();
}

QWidget* WidgetOf(Handle handle) {
    return HandleTable::instance().widget(handle);
}

struct Panel::Impl {
    QPointer<detail::HostedWidget> widget;  // null once its Qt parent destroyed it
    Handle handle = 0;
};

Panel::Panel(QWidget* parent) : impl_(std::make_unique<Impl>()) {
    auto* w = new detail::HostedWidget({}, {}, parent);
    impl_->widget = w;
    impl_->handle = w->handle();
}

Panel::~Panel() {
    // Deleting a child widget also takes it out of its Qt parent. If the parent went first, the
    // pointer is null and nothing happens.
    delete impl_->widget.data();
}

QWidget* Panel::widget() const {
    return impl_->widget.data();
}

Handle Panel::handle() const {
    return impl_->handle;
}

QImage Panel::grab() const {
    return impl_->widget ? impl_->widget->grab().toImage() : QImage();
}

void Panel::clear() {
    if (detail::HostedWidget* w = impl_->widget.data()) {
        w->forgetFrames();
    }
}

namespace {

// A child object of a registered host widget that receives the messages
// posted to its handle; it leaves the handle table before it dies with the
// widget.
class MessageReceiver : public QObject {
public:
    MessageReceiver(QWidget* widget, std::function<bool(const Message&)> onMessage)
        : QObject(widget), onMessage_(std::move(onMessage)) {
        handle_ = HandleTable::instance().addWindow(this, widget, nullptr);
    }
    ~MessageReceiver() override { HandleTable::instance().remove(handle_); }

    Handle handle() const { return handle_; }

    bool event(QEvent* e) override {
        if (e->type() != detail::WindowEvent::EventType()) {
            return QObject::event(e);
        }
        auto* w = static_cast<detail::WindowEvent*>(e);
        if (w->request == detail::Request::Message && onMessage_) {
            // The handler may destroy the widget, and with it this receiver and onMessage_. The
            // local copy keeps the running function alive, and no member is touched after the
            // call.
            auto handler = onMessage_;
            handler(w->message);
        }
        // Requests other than messages end here too, and the handler's own result is not used.
        return true;
    }

private:
    std::function<bool(const Message&)> onMessage_;
    Handle handle_ = 0;
};

}  // namespace

Handle RegisterWidget(QWidget* widget, std::function<bool(const Message&)> onMessage) {
    if (widget == nullptr) {
        return 0;
    }
    // The widget owns the receiver as its Qt child, so nobody else deletes it and the handle lasts
    // as long as the widget.
    return (new MessageReceiver(widget, std::move(onMessage)))->handle();
}

QImage GrabShown(QWidget* widget) {
    QWidget* top = widget->window();
    // On X11 the pixels are read from the window on the screen, which gives what is really shown
    // instead of a new rendering. This needs a native window. The offset is relative to the
    // top-level window because that is the one grabbed.
    if (QGuiApplication::platformName() == "xcb" && top->windowHandle() != nullptr) {
        const QPoint at = widget->mapTo(top, QPoint(0, 0));
        QImage shown =
            top->screen()
                ->grabWindow(top->winId(), at.x(), at.y(), widget->width(), widget->height())
                .toImage();
        if (!shown.isNull()) {
            return shown;
        }
    }
    return widget->grab().toImage();
}

}  // namespace pv::window
