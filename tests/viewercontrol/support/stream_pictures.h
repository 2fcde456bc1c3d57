// The kit camera's streams for the viewer control's tests, made by ffmpeg
// once per test program, and the quick channel timings of those tests.
#pragma once

#include <vector>

#include "mpeg4_camera.h"
#include "viewercontrol/channels/session_config.h"

namespace pv::viewercontrol::testing {

// 250 pictures of 176 x 144, a key frame every 25: ten seconds of video.
const std::vector<testkit::Mpeg4Picture>& TenSecondStream();
// The first `count` pictures of it.
std::vector<testkit::Mpeg4Picture> FirstPictures(std::size_t count);

// Timings that let a test see idle reconnects and delayed reconnects within
// a second or so.
ChannelTimings QuickTimings();

}  // namespace pv::viewercontrol::testing
