/*
 * Lays a transparent widget over a picture, draws the drag band and the region outlines on it, and
 * passes mouse events on to callbacks. SetMarks takes a complete set of marks, which replaces the
 * old one and leads to a repaint. The layer watches the picture's resize events and keeps the same
 * size, so its coordinates equal those of the picture.
 */
#include "viewer/settings/region_marks.h"

#include <QMouseEvent>
#include <QPainter>

namespace pv::viewer {

namespace {

const QColor kHighlighted(255, 0, 0);
const QColor kOther(255, 255, 0);

// The values are bits and can add up: left and right held together give 1 | 2 = 3.
int ButtonValue(Qt::MouseButtons buttons) {
    int value = 0;
    if (buttons & Qt::LeftButton) {
        value |= 1;
    }
    if (buttons & Qt::RightButton) {
        value |= 2;
    }
    if (buttons & Qt::MiddleButton) {
        value |= 4;
    }
    return value;
}

// The four lines of an outline, each without its end point, so that the
// corner pixels Left..Right and Top..Bottom are drawn exactly once.
void DrawOutline(QPainter& painter, const MotionRegion& r) {
    painter.drawLine(r.Left, r.Top, r.Right - 1, r.Top);
    painter.drawLine(r.Left, r.Bottom, r.Right, r.Bottom);
    painter.drawLine(r.Left, r.Top, r.Left, r.Bottom - 1);
    painter.drawLine(r.Right, r.Top, r.Right, r.Bottom);
}

}  // namespace

RegionMarks::RegionMarks(QWidget& picture) : QWidget(&picture) {
    setObjectName("RegionMarks");
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
    setGeometry(picture.rect());
    // The picture is also the parent, so Qt deletes the layer with it; the filter is what tells
    // the layer of a new size.
    picture.installEventFilter(this);
    show();
}

void RegionMarks::SetMarks(std::optional<DragRect> band, std::vector<Outline> outlines) {
    band_ = band;
    outlines_ = std::move(outlines);
    update();
}

void RegionMarks::ClearMarks() {
    SetMarks(std::nullopt, {});
}

void RegionMarks::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (band_) {
        painter.setPen(kHighlighted);
        // The band is drawn from its corners as given, so X0 may be greater than X1 and the lines
        // may run backwards. The outlines come after it and lie on top.
        const DragRect& b = *band_;
        painter.drawLine(b.X0, b.Y0, b.X1, b.Y0);
        painter.drawLine(b.X0, b.Y1, b.X1, b.Y1);
        painter.drawLine(b.X0, b.Y0, b.X0, b.Y1);
        painter.drawLine(b.X1, b.Y0, b.X1, b.Y1);
    }
    for (const Outline& outline : outlines_) {
        painter.setPen(outline.highlighted ? kHighlighted : kOther);
        DrawOutline(painter, outline.region);
    }
}

void RegionMarks::mousePressEvent(QMouseEvent* event) {
    // A callback that is not set is skipped. Press and release report the one button that changed,
    // while a move reports the buttons still held, 0 for none.
    if (OnMouseDown) {
        const QPoint at = event->position().toPoint();
        OnMouseDown(ButtonValue(event->button()), at.x(), at.y());
    }
}

void RegionMarks::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) {
        const QPoint at = event->position().toPoint();
        OnMouseMove(ButtonValue(event->buttons()), at.x(), at.y());
    }
}

void RegionMarks::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp) {
        const QPoint at = event->position().toPoint();
        OnMouseUp(ButtonValue(event->button()), at.x(), at.y());
    }
}

bool RegionMarks::eventFilter(QObject* watched, QEvent* event) {
    // The layer follows the picture's size.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
    }
    // The resize is not swallowed here, so the picture still handles it itself.
    return QWidget::eventFilter(watched, event);
}

}  // namespace pv::viewer
