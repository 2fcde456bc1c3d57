// fuzz-libs: pv_codec
//
// Feeds arbitrary bytes to the MPEG-4 visual stream parse: the sequence
// header search over the data, then every picture the splitter finds in it
// (headers and all macroblocks). Without a sequence header in the data the
// pictures are parsed with a fixed picture size, so the macroblock layer is
// reached by any input that starts a picture.
#include <cstddef>
#include <cstdint>
#include <span>

#include "codec/picture_parser.h"
#include "codec/picture_split.h"
#include "codec/records.h"
#include "codec/sequence_search.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte picks the B-picture syntax; the rest is the stream.
    const auto compactMacroblocks = static_cast<std::uint8_t>(data[0] & 1);
    const std::span<const std::uint8_t> stream(data + 1, size - 1);

    pv::codec::SequenceParams params =
        pv::codec::DefaultSequenceParams(pv::codec::kFormatMpeg4Visual, compactMacroblocks);
    pv::codec::PictureParser parser(&params);
    const auto found = pv::codec::FindSequenceHeader(parser.reader(), stream);
    if (found.status != pv::codec::kDone) {
        params.widthMb = 11;
        params.heightMb = 9;
        params.rate = 25.0;
    }
    const int limit = params.widthMb * params.heightMb;
    for (const auto& picture : pv::codec::SplitPictures(stream)) {
        const auto r = parser.Parse(stream.subspan(picture.offset, picture.size));
        if (r.macroblocks > limit && r.macroblocks > r.widthMb * r.heightMb) {
            __builtin_trap();  // more macroblocks than the picture holds
        }
    }
    // The whole input as one picture too (a picture without the splitter's
    // help, e.g. one that starts with a group header).
    (void)parser.Parse(stream);
    return 0;
}
