// fuzz-libs: pv_codec
//
// Feeds arbitrary bytes to the decoder object as whole pictures: the first
// byte picks the surface format and the post-filter mode; the rest is the
// stream, which goes through FindSequenceHeader, Configure and DecodePicture
// per picture the splitter finds, then the RGB and YUV copies. Streams whose
// sequence header announces more than 352 x 288 are not decoded. The ring
// input has a target of its own (codec_ring_fuzz): its fixed 1 MiB storage,
// allocated with every decoder, would hold this one at a hundred inputs a
// second.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "codec/picture_split.h"
#include "codec_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = pv::fuzzing::ReadDecodeInput(data, size);
    if (!input) {
        return 0;
    }
    const uint8_t format = input->surfaceFormat;
    const std::span<const std::uint8_t> stream = input->stream;

    const auto pictures = pv::codec::SplitPictures(stream);
    if (pictures.empty()) {
        return 0;
    }
    pv::codec::VideoDecoder* raw = nullptr;
    pv::codec::CreateVideoDecoder(&raw, pv::codec::kFormatMpeg4Visual, 0, 0, nullptr);
    pv::codec::VideoDecoderPtr decoder(raw);
    if (decoder == nullptr) {
        return 0;
    }
    const pv::codec::DecodeRect rect{input->postFilterMode, 0, 0, 4096, 4096};
    if (decoder->FindSequenceHeader(nullptr, nullptr, {}, nullptr,
                                    stream.subspan(pictures[0].offset, pictures[0].size)) !=
            pv::codec::kDone ||
        !pv::fuzzing::SmallPicture(*decoder) ||
        decoder->Configure(format, -2, 0, &rect, nullptr, 0, {}, -1) != pv::codec::kDone) {
        return 0;
    }
    int32_t pitch = 0;
    std::vector<uint8_t> surface = pv::fuzzing::SurfaceFor(*decoder, format, &pitch);
    // A later sequence header may announce another size; the decoder keeps
    // the configured one, and so do the copies.
    const std::size_t configuredMb =
        static_cast<std::size_t>(decoder->Params().widthMb) * decoder->Params().heightMb;
    for (const auto& p : pictures) {
        decoder->DecodePicture(nullptr, surface.data(), pitch, nullptr,
                               static_cast<int32_t>(p.size), {}, {}, nullptr,
                               stream.data() + p.offset);
    }
    std::vector<uint8_t> copy(configuredMb * 256 * 4);
    decoder->CopyPictureRgb(copy.data(), (data[0] & 1) != 0);
    decoder->CopyPictureYuv(copy.data());
    return 0;
}
