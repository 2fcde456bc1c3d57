// The checks every finished MJPEG recording must pass, as ffprobe and ffmpeg
// see it: the first stream is MJPEG at 30 pictures a second (and of the
// given size), `frames` pictures are read, every picture is a key frame,
// and a full decode is silent.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "video_probe.h"

namespace pv::testkit {

// The packets of `stream` that hold data (skipped positions are empty).
inline long NonEmptyPackets(const std::vector<ProbedPacket>& packets, int stream) {
    long n = 0;
    for (const ProbedPacket& p : packets) {
        n += p.stream == stream && p.size > 0 ? 1 : 0;
    }
    return n;
}

// A width or height of 0 leaves the picture size unchecked.
inline void ExpectSoundRecording(const std::filesystem::path& file, long frames, int width = 0,
                                 int height = 0) {
    SCOPED_TRACE(file.string());
    const ProbeResult probe = ProbeFile(file);
    ASSERT_TRUE(probe.ran) << probe.errors;
    EXPECT_EQ(probe.errors, "");
    ASSERT_GE(probe.streams.size(), 1u);
    EXPECT_EQ(probe.streams[0].codecName, "mjpeg");
    if (width != 0 && height != 0) {
        EXPECT_EQ(probe.streams[0].width, width);
        EXPECT_EQ(probe.streams[0].height, height);
    }
    EXPECT_EQ(probe.streams[0].frameRate, "30/1");
    EXPECT_EQ(probe.streams[0].framesRead, frames);
    const std::vector<ProbedPacket> packets = ProbePackets(file);
    EXPECT_EQ(NonEmptyPackets(packets, 0), frames);
    for (const ProbedPacket& p : packets) {
        if (p.stream == 0 && p.size > 0) {
            EXPECT_TRUE(p.key);
        }
    }
    EXPECT_EQ(DecodeComplaints(file), "");
}

}  // namespace pv::testkit
