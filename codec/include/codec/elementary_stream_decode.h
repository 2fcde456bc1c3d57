// A whole MPEG-4 visual elementary stream decoded through the decoder's
// interface, for the tools, the tests and the benchmark.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "codec/picture_split.h"

namespace pv::codec {

// A whole elementary stream decoded through the decoder's interface, picture
// by picture as a viewer hands them over.
struct DecodedStream {
    int widthMb = 0;
    int heightMb = 0;
    int width = 0;  // coded picture size in samples (at most 16 x widthMb)
    int height = 0;
    // Pictures in display order as planar 4:2:0 of width x height (chroma
    // (width + 1) / 2 x (height + 1) / 2), when kept. The newest reference
    // picture is still held back for display when the stream ends, so a
    // stream of N pictures gives N - 1.
    std::vector<std::vector<uint8_t>> frames;
    int frameCount = 0;  // pictures shown, kept or not
    int decodeCalls = 0;
    int failedCalls = 0;  // picture header errors and pictures with no result
    // Pictures whose decoding ended early: an invalid code stopped it or the
    // data ran out before the last macroblock.
    int damagedPictures = 0;
    std::string error;  // empty when the stream could be decoded
};

struct DecodeOptions {
    int8_t filterMode = 0;   // decode-region mode: post-filter pair (0 = none)
    bool keepFrames = true;  // false: decode only (benchmarks, or with onFrame)
    // Called with every picture in display order, as a frame would be kept
    // (planar 4:2:0 of width x height); the bytes stay valid only during the
    // call (one buffer serves every picture).
    std::function<void(std::span<const uint8_t> frame, int width, int height)> onFrame;
};

DecodedStream DecodeElementaryStream(std::span<const uint8_t> stream,
                                     const DecodeOptions& options = {});

// The pictures of a stream of the reader format `format` (4 MPEG-4 visual,
// any other the wrapper stream), each handed over whole; the first holds
// the sequence header.
DecodedStream DecodePictures(uint8_t format, std::span<const uint8_t> stream,
                             std::span<const PictureSpan> pictures,
                             const DecodeOptions& options = {});

// Planar 4:2:0 frame of `width` x `height` as packed B, G, R top-down rows
// into `bgr` (resized to width x height x 3; its storage is reused).
void FrameToBgr24(std::span<const uint8_t> yuv, int width, int height, std::vector<uint8_t>& bgr);

}  // namespace pv::codec
