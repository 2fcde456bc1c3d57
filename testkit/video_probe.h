// What ffprobe and ffmpeg make of a recording: its streams (codec, size,
// frame rate, frames read), its packets with their key-frame flags, and the
// complaints of a full decode (`ffmpeg -v error -i file -f null -`).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pv::testkit {

struct ProbedStream {
    std::string codecType;  // "video", "audio"
    std::string codecName;  // "mjpeg", "pcm_s16le", ...
    int width = 0;
    int height = 0;
    std::string frameRate;   // r_frame_rate, "30/1"
    long framesRead = -1;    // frames or packets ffprobe counted by reading
    long headerFrames = -1;  // the stream header's length (nb_frames)
};

struct ProbedPacket {
    int stream = -1;
    long size = 0;
    bool key = false;
};

struct ProbeResult {
    bool ran = false;  // ffprobe ran and exited with 0
    std::vector<ProbedStream> streams;
    std::string errors;  // ffprobe's complaints (-v error)
};

ProbeResult ProbeFile(const std::filesystem::path& file);
std::vector<ProbedPacket> ProbePackets(const std::filesystem::path& file);

// Decodes the whole file with ffmpeg; what it printed at level "error"
// (empty for a sound file), or a text that says ffmpeg failed.
std::string DecodeComplaints(const std::filesystem::path& file);

}  // namespace pv::testkit
