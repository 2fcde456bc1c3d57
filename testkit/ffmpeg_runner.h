#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "peer_process.h"

namespace pv::codec::testing {

// Runs a program with the given arguments (no shell), its output discarded.
// Returns its exit status, or -1 when it could not be run.
int RunProgram(const std::vector<std::string>& args);

// Splits a text on blanks.
std::vector<std::string> SplitWords(const std::string& text);

std::vector<uint8_t> ReadFile(const std::filesystem::path& path);

// A fresh folder under the system's temporary folder, removed with the
// object (the kit's, shared with the peer tests).
using TempDir = pv::testkit::TempDir;

// Encodes `frames` pictures of a lavfi source with ffmpeg's MPEG-4 encoder
// into an elementary stream; true on success.
bool EncodeWithFfmpeg(const std::string& source, int frames, const std::string& encoderArgs,
                      const std::filesystem::path& out);
// Decodes a stream with ffmpeg into planar 4:2:0 frames.
bool DecodeWithFfmpeg(const std::filesystem::path& stream, const std::filesystem::path& yuv);

// PSNR in dB of two equally sized sample arrays (99 when identical).
double Psnr(const uint8_t* a, const uint8_t* b, std::size_t size);

}  // namespace pv::codec::testing
