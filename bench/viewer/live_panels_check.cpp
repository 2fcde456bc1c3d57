// For the live-view benchmark: whether a screen grab shows the viewer in its
// sixteen-panel layout with a camera picture in every panel. The cameras
// serve the kit's test pattern series (camera_fleet.h, "pattern"); each panel
// must show one of its pictures at the panel's image size. The view's place
// in the window depends on the skin and the tab control, so it is found
// first: the place near the top left of the window where panel 1 looks most
// like a picture of the series.
//
//   live_panels_check GRAB.png WINDOW_X WINDOW_Y WxH
//
// Prints the panels that show a picture and exits 0 when all sixteen do.
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "picture_kit.h"
#include "pv/viewer/core/view_modes.h"
#include "viewer/mainwindow/layout_tables.h"

namespace {

// Mean absolute difference per channel of `shown` at `at` against
// `reference` (already at the panel's image size), on a grid of samples.
double Difference(const QImage& shown, QPoint at, const QImage& reference, int step) {
    long sum = 0, count = 0;
    for (int y = step / 2; y < reference.height(); y += step) {
        for (int x = step / 2; x < reference.width(); x += step) {
            const QPoint p = at + QPoint(x, y);
            if (!shown.rect().contains(p)) {
                return std::numeric_limits<double>::max();
            }
            const QRgb a = shown.pixel(p);
            const QRgb b = reference.pixel(x, y);
            sum += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                   std::abs(qBlue(a) - qBlue(b));
            count += 3;
        }
    }
    return count == 0 ? std::numeric_limits<double>::max() : static_cast<double>(sum) / count;
}

double Closest(const QImage& shown, QPoint at, const std::vector<QImage>& references, int step) {
    double best = std::numeric_limits<double>::max();
    for (const QImage& reference : references) {
        best = std::min(best, Difference(shown, at, reference, step));
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0, height = 0;
    if (argc != 5 || std::sscanf(argv[4], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: live_panels_check GRAB.png WINDOW_X WINDOW_Y WxH\n");
        return 2;
    }
    const QImage grab = QImage(argv[1]).convertToFormat(QImage::Format_RGB32);
    if (grab.isNull()) {
        std::fprintf(stderr, "live_panels_check: cannot read %s\n", argv[1]);
        return 2;
    }
    const QPoint window(std::atoi(argv[2]), std::atoi(argv[3]));
    const pv::viewer::Layout* layout = pv::viewer::MultiPanelLayout(pv::viewer::kViewSixteen);
    const std::vector<std::string> jpegs = pv::testkit::PatternJpegs(30, width, height);
    if (layout == nullptr || jpegs.empty()) {
        std::fprintf(stderr, "live_panels_check: no layout or no pattern pictures (ffmpeg)\n");
        return 2;
    }
    // Each picture as a panel shows it: scaled to the panel's image size.
    const QSize image(layout->unitWidth - 4, layout->unitHeight - 4);
    std::vector<QImage> references;
    for (const std::string& jpeg : jpegs) {
        references.push_back(pv::testkit::DecodeReference(jpeg)
                                 .scaled(image, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                 .convertToFormat(QImage::Format_RGB32));
    }
    const QPoint first(layout->places[0].panel.left, layout->places[0].panel.top);
    // The view lies right of the camera list, below the window's title art.
    // Every panel shows a picture of the same series, so the search spans
    // less than one panel each way: a place one panel off would look as good.
    QPoint view;
    double best = std::numeric_limits<double>::max();
    for (int y = 0; y < layout->unitHeight - 10; ++y) {
        for (int x = 300; x < 300 + layout->unitWidth - 10; ++x) {
            const double d = Closest(grab, window + QPoint(x, y) + first, references, 12);
            if (d < best) {
                best = d;
                view = window + QPoint(x, y);
            }
        }
    }
    constexpr double kSamePicture = 16.0;  // JPEG and scaler errors
    int shown = 0;
    std::string missing;
    for (std::size_t k = 0; k < layout->places.size(); ++k) {
        const pv::viewer::PanelRect& r = layout->places[k].panel;
        if (Closest(grab, view + QPoint(r.left, r.top), references, 4) <= kSamePicture) {
            ++shown;
        } else {
            missing += " " + std::to_string(k + 1);
        }
    }
    std::printf("16-panel layout: %d of %zu panels show a camera picture (view at %d,%d)%s%s\n",
                shown, layout->places.size(), view.x(), view.y(),
                missing.empty() ? "" : "; without one:", missing.c_str());
    return shown == static_cast<int>(layout->places.size()) ? 0 : 1;
}
