// fuzz-libs: pv_codec
//
// Feeds arbitrary bytes to the decoder object: the first byte picks the
// surface format, the post-filter mode and whole-picture or ring input; the
// rest is the stream. Whole pictures go through FindSequenceHeader,
// Configure and DecodePicture per picture the splitter finds; ring input is
// pushed in pieces and decoded from the queue. Every surface is sized for the
// configured picture, so any read or write outside a buffer is a finding.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "codec/picture_split.h"
#include "codec/records.h"
#include "codec/surface_conversion.h"
#include "codec/video_decoder.h"

namespace {

constexpr uint8_t kFormats[] = {1, 2, 3, 4, 19, 20, 5, 4};

std::vector<uint8_t> SurfaceFor(const pv::codec::VideoDecoder& decoder, uint8_t format,
                                int32_t* pitch) {
    const auto& p = decoder.Params();
    *pitch = p.widthMb * 16 * pv::codec::BytesPerPixel(format);
    return std::vector<uint8_t>(static_cast<std::size_t>(*pitch) * p.heightMb * 16);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const uint8_t format = kFormats[data[0] & 7];
    const auto mode = static_cast<int8_t>(((data[0] >> 3) & 15) % 10);
    const bool ring = (data[0] & 0x80) != 0;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);

    const pv::codec::VideoDecoderPtr decoder =
        pv::codec::CreateVideoDecoder(pv::codec::kFormatMpeg4Visual);
    if (decoder == nullptr) {
        return 0;
    }
    pv::codec::DecodeRect rect = pv::codec::kWholePicture;
    rect.mode = mode;
    const pv::codec::DecoderSetup setup{.pixelFormat = format, .rect = rect};
    std::vector<uint8_t> surface;
    int32_t pitch = 0;

    if (!ring) {
        const auto pictures = pv::codec::SplitPictures(stream);
        if (pictures.empty()) {
            return 0;
        }
        if (decoder->FindSequenceHeader(stream.subspan(pictures[0].offset, pictures[0].size))
                    .result != pv::codec::kDone ||
            decoder->Configure(setup) != pv::codec::kDone) {
            return 0;
        }
        surface = SurfaceFor(*decoder, format, &pitch);
        // A later sequence header may announce another size; the decoder keeps
        // the configured one, and so do the copies.
        const std::size_t configuredMb =
            static_cast<std::size_t>(decoder->Params().widthMb) * decoder->Params().heightMb;
        for (const auto& p : pictures) {
            decoder->DecodePicture({.picture = stream.subspan(p.offset, p.size),
                                    .surface = surface.data(),
                                    .pitch = pitch});
        }
        std::vector<uint8_t> copy(configuredMb * 256 * 4);
        decoder->CopyPictureRgb(copy, (data[0] & 1) != 0);
        decoder->CopyPictureYuv(copy);
        return 0;
    }

    // Ring input: pieces of 1..256 bytes, sizes taken from the stream itself.
    bool configured = false;
    std::size_t offset = 0;
    while (offset < stream.size()) {
        const std::size_t piece = std::min<std::size_t>(1 + stream[offset], stream.size() - offset);
        decoder->PushInput(stream.subspan(offset, piece));
        offset += piece;
        if (!configured && decoder->Synced()) {
            if (decoder->Configure(setup) != pv::codec::kDone) {
                return 0;
            }
            surface = SurfaceFor(*decoder, format, &pitch);
            configured = true;
        }
        if (configured) {
            for (int i = 0; i < 64; ++i) {
                const pv::codec::PictureRequest fromRing{.fromRing = true,
                                                         .ringWindow = 1 << 20,
                                                         .surface = surface.data(),
                                                         .pitch = pitch};
                if (decoder->DecodePicture(fromRing).result == pv::codec::kNeedMoreData) {
                    break;
                }
            }
        }
    }
    decoder->GetInputFill();
    return 0;
}
