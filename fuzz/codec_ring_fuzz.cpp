// fuzz-libs: pv_codec
//
// Feeds arbitrary bytes to the decoder object as ring input: the first byte
// picks the surface format and the post-filter mode; the rest is pushed in
// pieces of 1 to 256 bytes (sizes taken from the stream itself), the decoder
// is configured once it has synchronised, and queued pictures are decoded
// from the ring after each piece. Streams whose sequence header announces
// more than 128 x 96 are not decoded. Each input also costs the ring's fixed
// 1 MiB storage, allocated with every decoder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "codec_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = pv::fuzzing::ReadDecodeInput(data, size);
    if (!input) {
        return 0;
    }
    const std::span<const std::uint8_t> stream = input->stream;
    const pv::codec::VideoDecoderPtr decoder =
        pv::codec::CreateVideoDecoder(pv::codec::kFormatMpeg4Visual);
    if (decoder == nullptr) {
        return 0;
    }
    std::vector<uint8_t> surface;
    int32_t pitch = 0;
    bool configured = false;
    std::size_t offset = 0;
    while (offset < stream.size()) {
        const std::size_t piece = std::min<std::size_t>(1 + stream[offset], stream.size() - offset);
        decoder->PushInput(stream.subspan(offset, piece));
        offset += piece;
        if (!configured && decoder->Synced()) {
            if (!pv::fuzzing::SmallPicture(*decoder) ||
                decoder->Configure(pv::fuzzing::SetupFor(*input)) != pv::codec::kDone) {
                return 0;
            }
            surface = pv::fuzzing::SurfaceFor(*decoder, input->surfaceFormat, &pitch);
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
