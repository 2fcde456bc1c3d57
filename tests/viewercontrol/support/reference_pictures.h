// ffmpeg's decode of the kit camera's pictures, as the player's drawing
// buffer holds a picture (blue, green, red, bottom line first), converted
// with the codec's colour conversion so that a picture our decoder writes
// without post-filter equals ffmpeg's exactly.
#pragma once

#include <cstdint>
#include <vector>

#include "mpeg4_camera.h"
#include "platform/imagekit/bitmap.h"

namespace pv::viewercontrol::testing {

// One picture per camera picture, in order; empty when ffmpeg failed.
std::vector<imagekit::Picture24> FfmpegPictures(const std::vector<testkit::Mpeg4Picture>& pictures,
                                                int width, int height);

// PSNR in dB of two pictures of one size (99 when identical, 0 when the
// sizes differ).
double PicturePsnr(const imagekit::Picture24& a, const imagekit::Picture24& b);

// The index of the reference closest to `shown` among references `first`
// to `last` (both included, clipped to the list), and its PSNR.
std::pair<int, double> ClosestReference(const imagekit::Picture24& shown,
                                        const std::vector<imagekit::Picture24>& references,
                                        std::size_t first = 0, std::size_t last = SIZE_MAX);

}  // namespace pv::viewercontrol::testing
