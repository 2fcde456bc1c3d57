#include "screen_colours.h"

#include <algorithm>

#include "picture_kit.h"
#include "viewer/mainwindow/layout_tables.h"

namespace pv::viewer {

int PixelsOfColour(const QImage& shown, QRgb colour) {
    int count = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x) {
            count += testkit::NearColour(line[x], colour) ? 1 : 0;
        }
    }
    return count;
}

QRect AreaOfColour(const QImage& shown, QRgb colour) {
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
    const QImage& picture = fleet.Picture(i);
    return picture.pixel(picture.width() - 1, picture.height() - 1);
}

PagePanels PanelsOf(std::int32_t mode, int pageStart, QPoint viewOrigin, int cameras) {
    PagePanels panels;
    const Layout* layout = MultiPanelLayout(mode);
    for (std::size_t k = 0; layout != nullptr && k < layout->places.size(); ++k) {
        const PanelRect& r = layout->places[k].panel;
        const int position = pageStart + static_cast<int>(k);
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
        if (PixelsOfColour(panel, ColourOf(fleet, position)) * 2 < rect.width() * rect.height()) {
            missing.push_back(position);
        }
    }
    return missing;
}

std::string Positions(const std::vector<int>& positions) {
    std::string text;
    for (const int position : positions) {
        text += std::to_string(position) + " ";
    }
    return text;
}

}  // namespace pv::viewer
