/*
 * Shows the shared state on the owner thread and turns clicks into messages to the control. A sync
 * message applies a changed placement and asks for a repaint; the repaint takes over the newest
 * picture, converts it once, and draws it with the overlays on top. State is copied under the lock
 * and used after it is released, so slow painting does not block the decoder. Clicks are converted
 * back to picture coordinates before they are tested or sent.
 */
#include "player_widget.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <cstring>

#include "platform/window/qt_host.h"

namespace pv::player {

namespace {

// A picture of the drawing-buffer format (blue, green, red, bottom line
// first) as a 32-bit image, top line first.
QImage ToImage(const PictureBuffer& buffer) {
    QImage image(buffer.width, buffer.height, QImage::Format_RGB32);
    // Qt gives a null image for an empty size or when memory runs out.
    if (image.isNull()) {
        return image;
    }
    for (int y = 0; y < buffer.height; ++y) {
        // The top line is stored last: for 288 lines, y 0 reads stored row 287.
        const uint8_t* source =
            buffer.bytes.data() + static_cast<std::size_t>(buffer.height - 1 - y) * buffer.pitch;
        auto* target = reinterpret_cast<uint32_t*>(image.scanLine(y));
        for (int x = 0; x < buffer.width; ++x, source += 3) {
            // The bytes 10, 20, 30 (hexadecimal: blue, green, red) become 0xFF302010.
            target[x] = 0xFF000000u | (uint32_t(source[2]) << 16) | (uint32_t(source[1]) << 8) |
                        uint32_t(source[0]);
        }
    }
    return image;
}

}  // namespace

PlayerWidget::PlayerWidget(std::shared_ptr<PlayerState> state, QWidget* parent)
    : QWidget(parent), state_(std::move(state)) {
    // Qt no longer clears the background, so paintEvent has to cover the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // An explicit hide keeps Qt from showing this child along with its parent.
    hide();
    // The handle dies with the widget.
    handle_ =
        window::RegisterWidget(this, [this](const window::Message& m) { return OnMessage(m); });
}

PlayerWidget::~PlayerWidget() = default;

bool PlayerWidget::OnMessage(const window::Message& message) {
    switch (message.msg) {
        case kSync:
            // Cleared before the state is read: a change that comes later posts a new message, at
            // worst one repaint too many. Cleared afterwards, a change in between could be missed.
            state_->syncPosted = false;
            ApplyPlacement();
            update();
            return true;
        case kRetire:
            hide();
            // This runs inside the widget's own message handler, so the deletion waits for the
            // event loop.
            deleteLater();
            return true;
        default:
            return false;
    }
}

void PlayerWidget::ApplyPlacement() {
    PlayerView view;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->placement == placement_) {
            return;
        }
        placement_ = state_->placement;
        // Copied so that the lock is free before the widget is moved or shown; those calls can
        // deliver events at once, and the mutex cannot be taken twice by one thread.
        view = state_->view;
    }
    QWidget* parent = view.parent != 0 ? window::WidgetOf(view.parent) : nullptr;
    if (view.parent != 0 && parent == nullptr) {
        hide();  // the window it should be inside is gone
        return;
    }
    if (parentWidget() != parent) {
        // Qt hides a widget when its parent changes, which is one reason setVisible comes last.
        setParent(parent);
    }
    fill_ = view.fill;
    Follow(view.fill ? parent : nullptr);
    move(0, 0);
    if (view.fill && parent != nullptr) {
        resize(parent->size());
    } else if (view.width > 0 && view.height > 0) {
        resize(view.width, view.height);
    }
    setVisible(view.visible);
}

void PlayerWidget::Follow(QWidget* parent) {
    if (followed_ == parent) {
        return;
    }
    // The filter leaves the former parent before it goes on the new one, so at most one window is
    // watched.
    if (followed_) {
        followed_->removeEventFilter(this);
    }
    followed_ = parent;
    if (parent != nullptr) {
        parent->installEventFilter(this);
    }
}

bool PlayerWidget::eventFilter(QObject* watched, QEvent* e) {
    // Qt does not resize a plain child with its parent, so a filling window copies the new size
    // here.
    if (watched == followed_ && e->type() == QEvent::Resize && fill_) {
        resize(followed_->size());
    }
    return QWidget::eventFilter(watched, e);
}

void PlayerWidget::paintEvent(QPaintEvent*) {
    PlayerView view;
    std::shared_ptr<PictureBuffer> fresh;
    bool havePicture = false;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->readyFresh) {
            // The previous front buffer goes back through ready to the decoder for reuse.
            std::swap(state_->front, state_->ready);
            state_->readyFresh = false;
            fresh = state_->front;
        }
        havePicture = state_->havePicture;
        view = state_->view;
    }
    // The buffer taken is the window's until it takes the next one; the
    // decoder never draws into it meanwhile.
    if (fresh) {
        // Converted only when a new picture has come; repaints for text or marks use the stored
        // image.
        picture_ = ToImage(*fresh);
    }
    // After Close or a new Init the old image must not show again.
    if (!havePicture) {
        picture_ = QImage();
    }

    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!view.black && !picture_.isNull()) {
        p.save();
        // Moving the origin to the right edge and negating x puts x 100 of a 640 wide window at
        // 540.
        if (view.mirrored) {
            p.translate(width(), 0);
            p.scale(-1, 1);
        }
        if (view.upsideDown) {
            p.translate(0, height());
            p.scale(1, -1);
        }
        p.drawImage(rect(), picture_);
        // Undone before the overlays, so that texts stay readable on a turned picture.
        p.restore();
    }

    const QSize pictureSize = picture_.isNull() ? QSize(view.width, view.height) : picture_.size();
    // Scale from picture to window: a 352x288 picture in a 704x576 window gives 2 and 2, so a
    // motion window at 88,72 is drawn at 176,144.
    const double sx = pictureSize.width() > 0 ? double(width()) / pictureSize.width() : 1.0;
    const double sy = pictureSize.height() > 0 ? double(height()) / pictureSize.height() : 1.0;
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    for (const MotionWindow& w : view.motion.windows()) {
        const QRect r(int(w.x1 * sx), int(w.y1 * sy), int((w.x2 - w.x1) * sx),
                      int((w.y2 - w.y1) * sy));
        p.setPen(w.index == view.motion.Selected() ? Qt::red : Qt::yellow);
        // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
        // smaller one.
        p.drawRect(r.adjusted(0, 0, -1, -1));
        QString label = QString::fromStdString(w.name);
        if (view.motionValuesShown && w.index >= 0 && w.index < 3) {
            label += QString(" %1%").arg(view.motion.values()[static_cast<std::size_t>(w.index)]);
        }
        p.drawText(r.adjusted(3, 2, -2, -2), Qt::AlignLeft | Qt::AlignTop, label);
    }
    if (view.panTilt) {
        const QPoint c(int(view.panTiltX * sx), int(view.panTiltY * sy));
        p.setPen(Qt::green);
        p.drawLine(c - QPoint(6, 0), c + QPoint(6, 0));
        p.drawLine(c - QPoint(0, 6), c + QPoint(0, 6));
    }
    if (view.osdOn) {
        QString text = QString::fromStdString(view.osdText);
        if (view.loginState != 0) {
            text += QString("[%1]").arg(view.loginState);
        }
        // The text position is in window pixels and is not scaled with the picture.
        const QRect area(view.osdX + 2, view.osdY + 2, width(), 16);
        p.setPen(Qt::black);
        // A black copy one pixel down and right keeps the white text legible on bright pictures.
        p.drawText(area.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, text);
        p.setPen(Qt::white);
        p.drawText(area, Qt::AlignLeft | Qt::AlignTop, text);
    }
}

QPoint PlayerWidget::PicturePoint(const QPoint& point, const PlayerView& view) const {
    const int pw = picture_.isNull() ? view.width : picture_.width();
    const int ph = picture_.isNull() ? view.height : picture_.height();
    // Avoids a division by zero in the scaling below, which undoes that of paintEvent: in the same
    // 704x576 window, point 300,200 becomes 150,100.
    if (width() <= 0 || height() <= 0) {
        return point;
    }
    return {point.x() * pw / width(), point.y() * ph / height()};
}

void PlayerWidget::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    PlayerView view;
    {
        std::lock_guard lock(state_->mutex);
        view = state_->view;
    }
    const QPoint at = PicturePoint(e->position().toPoint(), view);
    // Motion windows come before steering, so a click on one does not move the camera.
    if (const std::optional<int> hit = view.motion.HitTest(at.x(), at.y())) {
        {
            std::lock_guard lock(state_->mutex);
            // The view above is a copy; the selection has to go into the shared state to last.
            state_->view.motion.Select(*hit);
        }
        window::PostMessage(state_->owner, kWmMotionWindowClick, *hit, 0);
        update();
        return;
    }
    if (view.panTilt) {
        // In that same window, a click at 452,188 is picture point 226,94 and the centre is
        // 176,144, which gives the steps 50 and -50; on a mirrored picture, -50 and -50.
        const QPoint centre = PicturePoint(QPoint(width() / 2, height() / 2), view);
        int stepX = at.x() - centre.x();
        int stepY = at.y() - centre.y();
        if (view.mirrored) {
            stepX = -stepX;
        }
        if (view.upsideDown) {
            stepY = -stepY;
        }
        window::PostMessage(state_->owner, kWmPanTiltSteps, stepX, stepY);
        return;
    }
    e->ignore();  // to the window below
}

}  // namespace pv::player
