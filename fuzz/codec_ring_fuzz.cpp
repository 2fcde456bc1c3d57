// fuzz-libs: pv_codec
//
// Feeds arbitrary bytes to the decoder object as ring input: the first byte
// picks the surface format and the post-filter mode; the rest is pushed in
// pieces of 1 to 256 bytes (sizes taken from the stream itself), the decoder
// is configured once it has synchronised, and queued pictures are decoded
// from the ring after each piece. Streams whose sequence header announces
// more than 352 x 288 are not decoded. Each input costs the ring's fixed
// 1 MiB storage, allocated with every decoder, so this target runs at about a
// hundred inputs a second.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "codec_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = pv::fuzzing::ReadDecodeInput(data, size);
    if (!input) {
        return 0;
    }
    const uint8_t format = input->surfaceFormat;
    const std::span<const std::uint8_t> stream = input->stream;

    pv::codec::VideoDecoder* raw = nullptr;
    pv::codec::CreateVideoDecoder(&raw, pv::codec::kFormatMpeg4Visual, 0, 0, nullptr);
    pv::codec::VideoDecoderPtr decoder(raw);
    if (decoder == nullptr) {
        return 0;
    }
    const pv::codec::DecodeRect rect{input->postFilterMode, 0, 0, 4096, 4096};
    std::vector<uint8_t> surface;
    int32_t pitch = 0;
    bool configured = false;
    std::size_t offset = 0;
    while (offset < stream.size()) {
        const std::size_t piece = std::min<std::size_t>(1 + stream[offset], stream.size() - offset);
        decoder->PushInput(stream.data() + offset, static_cast<int32_t>(piece));
        offset += piece;
        if (!configured && decoder->Synced()) {
            if (!pv::fuzzing::SmallPicture(*decoder) ||
                decoder->Configure(format, -2, 0, &rect, nullptr, 0, {}, -1) != pv::codec::kDone) {
                return 0;
            }
            surface = pv::fuzzing::SurfaceFor(*decoder, format, &pitch);
            configured = true;
        }
        if (configured) {
            for (int i = 0; i < 64; ++i) {
                if (decoder->DecodePicture(nullptr, surface.data(), pitch, nullptr, 1 << 20, {}, {},
                                           nullptr, nullptr) == pv::codec::kNeedMoreData) {
                    break;
                }
            }
        }
    }
    int32_t queued = 0;
    decoder->GetInputFill(&queued);
    return 0;
}
