#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "peer_process.h"

namespace pv::codec::testing {

// Runs a program with the given arguments (no shell), its output (standard
// output and error) discarded, or written to `output` when one is given.
// Returns its exit status, or -1 when it could not be run.
int RunProgram(const std::vector<std::string>& args, const std::filesystem::path& output = {});

std::vector<uint8_t> ReadFile(const std::filesystem::path& path);

// A fresh folder under the system's temporary folder, removed with the
// object (the kit's, shared with the peer tests).
using TempDir = pv::testkit::TempDir;

// ffmpeg's encoder writes another stream on another number of threads (one
// video packet per slice, and by default one thread more than the machine has
// cores) and with arithmetic shortcuts of the processor unless told to be
// bit-exact. The encoder arguments with both pinned: "-threads 1" unless they
// name a count, and "bitexact" added to their -flags (or a -flags of its own).
std::vector<std::string> ReproducibleEncoderArgs(const std::string& encoderArgs);

// Encodes `frames` pictures of a lavfi source with ffmpeg's MPEG-4 encoder
// into an elementary stream, the same on every machine
// (ReproducibleEncoderArgs); true on success.
bool EncodeWithFfmpeg(const std::string& source, int frames, const std::string& encoderArgs,
                      const std::filesystem::path& out);
// Decodes a stream with ffmpeg into planar 4:2:0 frames. Bit-exact: without
// it ffmpeg averages half samples of pictures with rounding type 1 by a
// processor shortcut that is off by one for some sample values.
bool DecodeWithFfmpeg(const std::filesystem::path& stream, const std::filesystem::path& yuv);

// The user processor time in seconds that ffmpeg took to decode `stream` on
// one thread with the video filter `filter` (empty: none) into nothing, as its
// -benchmark line reports it; -1 when it failed.
double FfmpegDecodeSeconds(const std::filesystem::path& stream, const std::string& filter = {});

// PSNR in dB of two equally sized sample arrays (99 when identical).
double Psnr(const uint8_t* a, const uint8_t* b, std::size_t size);

}  // namespace pv::codec::testing
