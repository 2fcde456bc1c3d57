// ffprobe's view of a recording of the kit camera's 640 x 480 stream with
// sound, for the control's recording tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "video_probe.h"

namespace pv::viewercontrol::testing {

// The probe of `avi` once it is read without complaint as MPEG-4 video of
// 640 x 480 at 25 pictures a second and MS-ADPCM sound; nothing (with the
// failures reported) otherwise.
inline std::optional<testkit::ProbeResult> ProbeKitRecording(const std::filesystem::path& avi) {
    testkit::ProbeResult probe = testkit::ProbeFile(avi);
    EXPECT_TRUE(probe.ran) << probe.errors;
    EXPECT_EQ(probe.errors, "");
    EXPECT_EQ(probe.streams.size(), 2u);
    if (!probe.ran || probe.streams.size() != 2) {
        return std::nullopt;
    }
    EXPECT_EQ(probe.streams[0].codecName, "mpeg4");
    EXPECT_EQ(probe.streams[0].width, 640);
    EXPECT_EQ(probe.streams[0].height, 480);
    EXPECT_EQ(probe.streams[0].frameRate, "25/1");
    EXPECT_EQ(probe.streams[1].codecType, "audio");
    EXPECT_EQ(probe.streams[1].codecName, "adpcm_ms");
    return probe;
}

}  // namespace pv::viewercontrol::testing
