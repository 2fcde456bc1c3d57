// What a control painted in user mode with BKText in yellow on the dark blue
// BackColor looks like, checked on a 240 x 120 picture of its window; shared
// by the in-process paint test and the control host test.
#pragma once

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QRect>
#include <cstdlib>

namespace pv::foundation_test {

// The pixels of `area` within `tolerance` of `colour` in every channel.
inline int CountNear(const QImage& image, const QRect& area, QColor colour, int tolerance) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom() && y < image.height(); ++y) {
        for (int x = area.left(); x <= area.right() && x < image.width(); ++x) {
            const QColor p = image.pixelColor(x, y);
            count += std::abs(p.red() - colour.red()) <= tolerance &&
                     std::abs(p.green() - colour.green()) <= tolerance &&
                     std::abs(p.blue() - colour.blue()) <= tolerance;
        }
    }
    return count;
}

inline const QColor kBKTextYellow(240, 250, 0);

// The back colour fills the window, and the text sits left in the rectangle
// (2,1)-(100,100) and nowhere right of it.
inline void ExpectBKTextOnBackColor(const QImage& image) {
    const QColor back(0, 0, 128);
    EXPECT_EQ(image.pixelColor(200, 110), back);
    EXPECT_EQ(image.pixelColor(150, 10), back);
    EXPECT_GT(CountNear(image, QRect(2, 1, 98, 99), kBKTextYellow, 40), 10);
    EXPECT_EQ(CountNear(image, QRect(110, 0, 130, 120), kBKTextYellow, 40), 0);
}

}  // namespace pv::foundation_test
