// fuzz-libs: pv_codec
//
// Feeds arbitrary bytes to the decoder object as whole pictures: the first
// byte picks the surface format and the post-filter mode; the rest is the
// stream, which goes through FindSequenceHeader, Configure and DecodePicture
// per picture the splitter finds, then the RGB and YUV copies. Streams whose
// sequence header announces more than 128 x 96 are not decoded. The ring
// input has a target of its own (codec_ring_fuzz): its fixed 1 MiB storage,
// allocated with every decoder, would slow this one down.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/picture_split.h"
#include "codec_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto input = pv::fuzzing::ReadDecodeInput(data, size);
    if (!input) {
        return 0;
    }
    const std::span<const std::uint8_t> stream = input->stream;
    const auto pictures = pv::codec::SplitPictures(stream);
    if (pictures.empty()) {
        return 0;
    }
    const pv::codec::VideoDecoderPtr decoder =
        pv::codec::CreateVideoDecoder(pv::codec::kFormatMpeg4Visual);
    if (decoder == nullptr ||
        decoder->FindSequenceHeader(stream.subspan(pictures[0].offset, pictures[0].size)).result !=
            pv::codec::kDone ||
        !pv::fuzzing::SmallPicture(*decoder) ||
        decoder->Configure(pv::fuzzing::SetupFor(*input)) != pv::codec::kDone) {
        return 0;
    }
    int32_t pitch = 0;
    std::vector<uint8_t> surface = pv::fuzzing::SurfaceFor(*decoder, input->surfaceFormat, &pitch);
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
