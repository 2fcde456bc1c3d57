/*
 * Shows a picture below a menu bar in a window whose client area has a fixed size. The constructor
 * creates the widget, fills its menu and only then sizes it, because the bar's height has to be
 * known. A chosen menu item comes back to the message handler as a WM_COMMAND posted to the
 * window's own handle. The widget may be destroyed before this object, so the methods look at a
 * guarded pointer first and fall back to doing nothing or to an empty value.
 */
#include "platform/window/picture_window.h"

#include <QAction>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include <cstring>

#include "hosted_widget.h"

namespace pv::window {

namespace {

// The window's small icon, drawn here: a camera body with its lens, blue for
// a titled window and grey for a plain one.
QIcon IconOf(WindowIcon icon) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(icon == WindowIcon::kTitled ? QColor(40, 90, 200) : QColor(120, 120, 120));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(1, 4, 14, 10, 2, 2);
    p.setBrush(Qt::white);
    p.drawEllipse(QPoint(8, 9), 3, 3);
    // Painting ends here so that the icon copies a finished pixmap with no painter still active on
    // it.
    p.end();
    return QIcon(pixmap);
}

class PictureWidget : public detail::HostedWidget {
public:
    PictureWidget(PictureWindow::MessageHandler onMessage, int width, int height)
        : HostedWidget(std::move(onMessage), {}), menuBar_(new QMenuBar(this)) {
        client_ = QSize(width, height);
        // Showing the window leaves the keyboard focus with the window that has it.
        setAttribute(Qt::WA_ShowWithoutActivating);
    }

    QMenuBar* menuBar() const { return menuBar_; }
    QSize client() const { return client_; }
    // Places the bar by hand and adds its height to the client's: a 320 x 240 client under a bar
    // 22 high gives a 320 x 262 widget. The size hint depends on the bar's items, so this runs
    // after they are added.
    void fitClient() {
        const int bar = menuBar_->sizeHint().height();
        menuBar_->setGeometry(0, 0, client_.width(), bar);
        setFixedSize(client_.width(), client_.height() + bar);
    }
    void setPicture(QImage picture) {
        picture_ = std::move(picture);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        if (!picture_.isNull()) {
            // The picture is drawn unscaled. What it does not cover keeps the background filled
            // above, and what exceeds the widget is clipped.
            p.drawImage(QPoint(0, menuBar_->height()), picture_);
        }
    }

private:
    QMenuBar* menuBar_;
    QSize client_;
    QImage picture_;
};

}  // namespace

struct PictureWindow::Impl {
    QPointer<PictureWidget> widget;
    Handle handle = 0;
};

PictureWindow::PictureWindow(const std::string& title, WindowIcon icon, int width, int height,
                             const std::vector<MenuItem>& menu, MessageHandler onMessage)
    : impl_(std::make_unique<Impl>()), icon_(icon) {
    auto* w = new PictureWidget(std::move(onMessage), width, height);
    impl_->widget = w;
    impl_->handle = w->handle();
    w->setWindowTitle(QString::fromStdString(title));
    w->setWindowIcon(IconOf(icon));
    for (const MenuItem& item : menu) {
        QAction* action = w->menuBar()->addAction(QString::fromStdString(item.text));
        // The lambda outlives this loop and the caller's menu, so it gets copies of the handle and
        // command.
        const Handle handle = impl_->handle;
        const int command = item.command;
        // The command is also stored in the action, where triggerMenuItem() looks for it.
        action->setData(command);
        QObject::connect(action, &QAction::triggered,
                         [handle, command] { PostMessage(handle, WM_COMMAND, command, 0); });
    }
    w->fitClient();
}

PictureWindow::~PictureWindow() {
    detail::HostedWidget::Dispose(impl_->widget.data());
}

Handle PictureWindow::handle() const {
    return impl_->handle;
}

void PictureWindow::setPicture(int width, int height, std::span<const uint8_t> pixels) {
    PictureWidget* w = impl_->widget.data();
    // Source rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes (15 +
    // 3) & ~3 = 16. A negative width wraps here, but the check below returns before the value is
    // used.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
    if (w == nullptr || width <= 0 || height <= 0 ||
        pixels.size() < rowBytes * static_cast<std::size_t>(height)) {
        return;
    }
    QImage image(width, height, QImage::Format_BGR888);
    for (int y = 0; y < height; ++y) {
        // The source has its bottom row first: with a height of 3, image row 0 comes from source
        // row 2. Only the pixels are copied, since the image may pad its own rows differently.
        std::memcpy(image.scanLine(y), pixels.data() + rowBytes * (height - 1 - y),
                    static_cast<std::size_t>(width) * 3);
    }
    w->setPicture(std::move(image));
}

void PictureWindow::show() {
    PictureWidget* w = impl_->widget.data();
    if (w == nullptr) {
        return;
    }
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
    w->show();
}

bool PictureWindow::isVisible() const {
    return impl_->widget && impl_->widget->isVisible();
}

std::string PictureWindow::title() const {
    return impl_->widget ? impl_->widget->windowTitle().toStdString() : std::string();
}

int PictureWindow::clientWidth() const {
    return impl_->widget ? impl_->widget->client().width() : 0;
}

int PictureWindow::clientHeight() const {
    return impl_->widget ? impl_->widget->client().height() : 0;
}

bool PictureWindow::triggerMenuItem(int command) {
    if (!impl_->widget) {
        return false;
    }
    for (QAction* action : impl_->widget->menuBar()->actions()) {
        if (action->data().toInt() == command) {
            // The first item with this command wins. Triggering only posts the message, so true
            // means that an item was found, not that the handler has run.
            action->trigger();
            return true;
        }
    }
    return false;
}

}  // namespace pv::window
