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

// Splits a text on blanks.
std::vector<std::string> SplitWords(const std::string& text);

// Encodes `frames` pictures of a lavfi source with ffmpeg's MPEG-4 encoder
// into an elementary stream; true on success.
bool EncodeWithFfmpeg(const std::string& source, int frames, const std::string& encoderArgs,
                      const std::filesystem::path& out);
// Decodes a stream with ffmpeg into planar 4:2:0 frames.
bool DecodeWithFfmpeg(const std::filesystem::path& stream, const std::filesystem::path& yuv);

// PSNR in dB of two equally sized sample arrays (99 when identical).
double Psnr(const uint8_t* a, const uint8_t* b, std::size_t size);

}  // namespace pv::codec::testing
