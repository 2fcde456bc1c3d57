/*
 * Translates a paint handler's drawing calls into calls on a QPainter that it borrows and does not
 * own. Font and text colour stay set on that painter, so they are chosen before the text they
 * apply to.
 */
#include "qt_painter.h"

#include <algorithm>

namespace pv::window::detail {

// Red is in the lowest byte: 0xC86428 gives red 40, green 100 and blue 200. The top byte is
// ignored.
QColor ColourOf(uint32_t oleColour) {
    return QColor(oleColour & 0xFF, (oleColour >> 8) & 0xFF, (oleColour >> 16) & 0xFF);
}

void QtPainter::fillRect(const Rect& r, uint32_t oleColour) {
    p_.fillRect(QRect(r.left, r.top, r.width(), r.height()), ColourOf(oleColour));
}

void QtPainter::setFont(const std::string& family, int heightPx, int weight) {
    QFont font(QString::fromStdString(family));
    // Qt does not accept a pixel size of zero or less, so such heights become 1.
    font.setPixelSize(std::max(1, heightPx));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    p_.setFont(font);
}

void QtPainter::setTextColour(uint32_t oleColour) {
    p_.setPen(ColourOf(oleColour));
}

void QtPainter::drawText(const Rect& r, const std::string& text, unsigned flags) {
    int qtFlags = (flags & kAlignCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
    qtFlags |= (flags & kAlignVCenter) ? Qt::AlignVCenter : Qt::AlignTop;
    // Like the platform's text drawing: one line, or line breaks only where
    // the text has them (no word wrap).
    if (flags & kSingleLine) {
        qtFlags |= Qt::TextSingleLine;
    }
    p_.drawText(QRect(r.left, r.top, r.width(), r.height()), qtFlags, QString::fromStdString(text));
}

}  // namespace pv::window::detail
