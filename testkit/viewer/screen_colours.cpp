/*
 * Judges grabbed screens by counting pixels: which panels show their fleet camera's colour, and
 * which show a live picture that moves. PanelsOf gives the panel rectangles of a page, and
 * PanelsWithoutTheirCamera and PanelsNotLive cut these out of a grab and return the positions that
 * fail. The thresholds are shares of a panel's area, compared in whole numbers by multiplying both
 * sides instead of dividing.
 */
#include "screen_colours.h"

#include <algorithm>
#include <cstdlib>

#include "live_pictures.h"
#include "picture_kit.h"
#include "viewer/mainwindow/layout_tables.h"
#include "waits.h"

namespace pv::viewer {

int PixelsOfColour(const QImage& shown, QRgb colour) {
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        // The cast reads four bytes per pixel, so `shown` must have a 32-bit format.
        const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            count += testkit::NearColour(line[x], colour) ? 1 : 0;
        }
    }
    return count;
}

QRect AreaOfColour(const QImage& shown, QRgb colour) {
    // The edges start inside out, so the first match sets all four. If nothing matches, `right`
    // stays -1 and the result is a null QRect.
    int left = shown.width(), top = shown.height(), right = -1, bottom = -1;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            if (testkit::NearColour(line[x], colour)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

QRgb ColourOf(const testkit::CameraFleet& fleet, int i) {
    // One corner pixel stands for the whole picture, which works because a fleet camera streams a
    // single colour.
    const QImage& picture = fleet.Picture(i);
    return picture.pixel(picture.width() - 1, picture.height() - 1);
}

PagePanels PanelsOf(std::int32_t mode, int pageStart, QPoint viewOrigin, int cameras) {
    PagePanels panels;
    // A mode without a layout gives a null pointer, and the result is then empty.
    const Layout* layout = MultiPanelLayout(mode);
    for (std::size_t k = 0; layout != nullptr && k < layout->places.size(); ++k) {
        const PanelRect& r = layout->places[k].panel;
        const int position = pageStart + static_cast<int>(k);
        // With pageStart 5, four places and 6 cameras, positions 5 and 6 are kept and the two
        // empty places are left out.
        if (position <= cameras) {
            panels.emplace_back(
                position, QRect(viewOrigin + QPoint(r.left, r.top), QSize(r.width, r.height)));
        }
    }
    return panels;
}

std::vector<int> PanelsWithoutTheirCamera(const testkit::CameraFleet& fleet, const QImage& screen,
                                          const PagePanels& panels) {
    std::vector<int> missing;
    for (const auto& [position, rect] : panels) {
        const QImage panel = screen.copy(rect);
        // At least half the panel must match: a panel of 100 by 80 has 8000 pixels and needs 4000.
        if (PixelsOfColour(panel, ColourOf(fleet, position)) * 2 < rect.width() * rect.height()) {
            missing.push_back(position);
        }
    }
    return missing;
}

int ChangedPixels(const QImage& before, const QImage& after) {
    int changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            // The differences of red, green and blue are added up, and the sum must exceed 60: 10
            // + 20 + 30 does not count, 10 + 20 + 31 does. The loops follow the size of `before`,
            // so `after` must not be smaller.
            changed += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                                   std::abs(qBlue(a) - qBlue(b)) >
                               60
                           ? 1
                           : 0;
        }
    }
    return changed;
}

bool ShowsLiveCamera(const QImage& panel, int number) {
    const auto [dark, light] = testkit::LiveStripeColours(number);
    int near = 0;
    for (int y = 0; y < panel.height(); ++y) {
        for (int x = 0; x < panel.width(); ++x) {
            const QRgb pixel = panel.pixel(x, y);
            near += testkit::NearColour(pixel, dark, 20) || testkit::NearColour(pixel, light, 20);
        }
    }
    // Three tenths of the area are enough: 2400 pixels of a panel of 100 by 80.
    return near * 10 >= panel.width() * panel.height() * 3;
}

std::vector<int> PanelsNotLive(const std::function<QImage()>& screen, const PagePanels& panels,
                               std::chrono::milliseconds bound) {
    // Kept off each panel's edges: the view's exact place in the window
    // depends on the tab control's frame.
    constexpr int kInset = 10;
    // Every later grab is compared with this one, not with the grab before it, so slow movement
    // can add up until it is seen.
    const QImage first = screen();
    std::vector<int> notLive;
    testkit::WaitUntil(
        [&] {
            const QImage now = screen();
            // Emptied on each round, so after a timeout the list holds the failures of the last
            // grab alone.
            notLive.clear();
            for (const auto& [position, rect] : panels) {
                const QRect inner = rect.adjusted(kInset, kInset, -kInset, -kInset);
                const QImage shown = now.copy(inner);
                if (!ShowsLiveCamera(shown, position) ||
                    ChangedPixels(first.copy(inner), shown) * 20 < inner.width() * inner.height()) {
                    notLive.push_back(position);
                }
            }
            return notLive.empty();
        },
        bound);
    return notLive;
}

std::string Positions(const std::vector<int>& positions) {
    std::string text;
    for (const int position : positions) {
        text += std::to_string(position) + " ";
    }
    return text;
}

}  // namespace pv::viewer
