// ffmpeg as the encoder of the codec tests' streams and as their reference
// decoder, run through the kit's child processes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_folder.h"

namespace pv::codec::testing {

// The codec tests' short names for the kit's program runner and files.
// Runs a program (no shell), its output discarded: its exit status, or -1.
int RunProgram(const std::vector<std::string>& args);
// The same with its standard output and error written to the two files
// (empty path: discarded).
int RunProgramCapturing(const std::vector<std::string>& args, const std::filesystem::path& out,
                        const std::filesystem::path& err);
std::vector<uint8_t> ReadFile(const std::filesystem::path& path);
using TempDir = pv::testkit::TempFolder;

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
// With `everyPictureOnce` each decoded picture is written once, whatever
// the times in the stream say (no pictures repeated or dropped to keep a
// constant rate).
bool DecodeWithFfmpeg(const std::filesystem::path& stream, const std::filesystem::path& yuv,
                      bool everyPictureOnce = false);

// The processor time in seconds (user and system) that ffmpeg took to decode
// `stream` on one thread with the video filter `filter` (empty: none) into
// nothing, as its -benchmark line reports it; -1 when it failed.
double FfmpegDecodeSeconds(const std::filesystem::path& stream, const std::string& filter = {});

// What ffmpeg says while it decodes `stream` into nothing with every error
// check on (-err_detect explode), the demuxer `demuxer` forced unless empty:
// its error output, and a line with its exit status when that is not 0.
// Empty for a stream it reads without a complaint.
std::string FfmpegComplaints(const std::filesystem::path& stream, const std::string& demuxer = {});

// PSNR in dB of two equally sized sample arrays (99 when identical).
double Psnr(const uint8_t* a, const uint8_t* b, std::size_t size);

}  // namespace pv::codec::testing
