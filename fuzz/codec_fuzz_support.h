// What the codec's decode fuzz targets share: the surface formats an input
// picks, the size bound of the pictures they decode, and surfaces sized for
// the configured picture, so that any read or write outside one is a finding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "codec/records.h"
#include "codec/surface_conversion.h"
#include "codec/video_decoder.h"

namespace pv::fuzzing {

inline constexpr uint8_t kSurfaceFormats[] = {1, 2, 3, 4, 19, 20, 5, 4};

// An input of a decode target: its first byte picks the surface format (bits
// 0 to 2) and the post-filter mode (bits 3 to 6), the rest is the stream.
struct DecodeInput {
    uint8_t surfaceFormat = 0;
    int8_t postFilterMode = 0;
    std::span<const uint8_t> stream;
};
inline std::optional<DecodeInput> ReadDecodeInput(const uint8_t* data, std::size_t size) {
    if (size < 2) {
        return std::nullopt;
    }
    return DecodeInput{kSurfaceFormats[data[0] & 7],
                       static_cast<int8_t>(((data[0] >> 3) & 15) % 10),
                       std::span<const uint8_t>(data + 1, size - 1)};
}

// Pictures up to 48 macroblocks (128 x 96): every macroblock kind, edge,
// vector reach and resync case fits in one, while a decode costs a fraction
// of a millisecond, so that a target runs well over a thousand inputs a
// second. Larger ones find nothing a small one does not, at many times the
// cost per input.
inline constexpr int kMaxFuzzMacroblocks = 8 * 6;
inline bool SmallPicture(const codec::VideoDecoder& decoder) {
    return decoder.Params().widthMb * decoder.Params().heightMb <= kMaxFuzzMacroblocks;
}

// The decoder's set-up for the input: its surface format and post-filter
// mode over the whole picture.
inline codec::DecoderSetup SetupFor(const DecodeInput& input) {
    codec::DecodeRect rect = codec::kWholePicture;
    rect.mode = input.postFilterMode;
    return {.pixelFormat = input.surfaceFormat, .rect = rect};
}

inline std::vector<uint8_t> SurfaceFor(const codec::VideoDecoder& decoder, uint8_t format,
                                       int32_t* pitch) {
    const auto& p = decoder.Params();
    *pitch = p.widthMb * 16 * codec::BytesPerPixel(format);
    return std::vector<uint8_t>(static_cast<std::size_t>(*pitch) * p.heightMb * 16);
}

}  // namespace pv::fuzzing
