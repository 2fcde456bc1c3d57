// Test pictures: real JPEG files made at test time by ffmpeg from its test
// sources, JPEGs encoded here from pixels (grey, any size), and the
// comparison of what a drawing target shows with a picture.
#pragma once

#include <QImage>

#include <cstdint>
#include <string>
#include <vector>

namespace pv::testkit {

// `count` JPEG files of ffmpeg's moving test pattern, each frame in another
// hue so that pictures are told apart at a glance. `noise` (0 to 100) strews
// grain over them, so that they grow large, as a busy scene's do. Empty when
// ffmpeg fails.
std::vector<std::string> PatternJpegs(int count, int width, int height, int quality = 5,
                                      int noise = 0);

// The JPEG grown to `size` bytes by comment segments after its start: a
// picture as large as a busy scene's that decodes as fast as the small one
// (tests that must move many bytes through a recording). A JPEG already as
// large comes back as it is.
std::string PadJpeg(std::string jpeg, std::size_t size);

// A JPEG of a picture (libjpeg's standard tables, colour pictures with their
// colours at half resolution both ways). Grey when `grey`. With
// `restartRows`, a restart marker follows every that many rows of blocks.
std::string EncodeJpeg(const QImage& image, bool grey = false, int quality = 90,
                       int restartRows = 0);
// A picture that is `rgb` everywhere, with a white square in the top-left
// quarter (so turns and mirrors show).
QImage MarkedPicture(int width, int height, uint32_t rgb);

// The JPEG decoded by Qt's own reader.
QImage DecodeReference(const std::string& jpeg);

// Mean absolute difference per channel between `shown` at (x, y, w, h) and
// `reference` scaled to w x h, sampled on a grid.
double MeanDifference(const QImage& shown, int x, int y, int w, int h, const QImage& reference);

// The index of the reference closest to what `shown` holds in the rectangle,
// and its difference.
std::pair<int, double> ClosestPicture(const QImage& shown, int x, int y, int w, int h,
                                      const std::vector<QImage>& references);

// Whether a shown pixel is `colour` within a JPEG's and a scaler's error.
bool NearColour(QRgb pixel, QRgb colour, int tolerance = 24);

}  // namespace pv::testkit
