// Finding the kit cameras' pictures on a grabbed screen: each camera of a
// fleet streams one colour, so a panel shows its camera when most of its
// pixels are near that colour.
#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "camera_fleet.h"

namespace pv::viewer {

// Pixels of `shown` near `colour`.
int PixelsOfColour(const QImage& shown, QRgb colour);
// The smallest rectangle around the pixels of `colour` in `shown`.
QRect AreaOfColour(const QImage& shown, QRgb colour);
// The colour of camera i of the fleet.
QRgb ColourOf(const testkit::CameraFleet& fleet, int i);

// The panels of a page, in screen coordinates: display position -> rectangle.
using PagePanels = std::vector<std::pair<int, QRect>>;
// The main window's panels of a page of a multi-panel mode, positions up to
// `cameras` only.
PagePanels PanelsOf(std::int32_t mode, int pageStart, QPoint viewOrigin, int cameras);
// The positions whose panel does not show most of its camera's colour.
std::vector<int> PanelsWithoutTheirCamera(const testkit::CameraFleet& fleet, const QImage& screen,
                                          const PagePanels& panels);
// Pixels that differ clearly (beyond a scaler's and a JPEG's error) between
// two pictures of the same size.
int ChangedPixels(const QImage& before, const QImage& after);
// Whether a panel shows camera `number`'s live pictures (FleetPictures::kLive):
// a good part of it in the colours of that camera's stripes.
bool ShowsLiveCamera(const QImage& panel, int number);

// The positions of `panels` that do not show their live camera moving:
// grabs `screen` until every panel (a margin off its edges) shows its camera
// and differs clearly from the first grab, within `bound`; those that did
// not by then.
std::vector<int> PanelsNotLive(const std::function<QImage()>& screen, const PagePanels& panels,
                               std::chrono::milliseconds bound);

// "1 5 7 " for a report.
std::string Positions(const std::vector<int>& positions);

}  // namespace pv::viewer
