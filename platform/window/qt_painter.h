// The Painter of a paint handler, drawing with a QPainter.
#pragma once

#include <QPainter>

#include "platform/window/window.h"

namespace pv::window::detail {

QColor ColourOf(uint32_t oleColour);

class QtPainter : public Painter {
public:
    explicit QtPainter(QPainter& p) : p_(p) {}

    void fillRect(const Rect& r, uint32_t oleColour) override;
    void setFont(const std::string& family, int heightPx, int weight) override;
    void setTextColour(uint32_t oleColour) override;
    void drawText(const Rect& r, const std::string& text, unsigned flags) override;

private:
    QPainter& p_;
};

}  // namespace pv::window::detail
