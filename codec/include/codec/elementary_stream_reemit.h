// A whole MPEG-4 visual elementary stream passed through the decoder's
// re-emit path: every picture is read and written again by the stream writer
// of a writer format code, for the codec tool and the tests.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "codec/picture_split.h"

namespace pv::codec {

struct ReemittedStream {
    std::vector<uint8_t> bytes;  // the written stream
    // Each written picture (with the filler pictures after it) in `bytes`;
    // the first one starts with the sequence header.
    std::vector<PictureSpan> pictures;
    int damagedPictures = 0;  // source pictures whose decoding ended early
    std::string error;        // empty when the whole stream was written
};

// `writerFormat` is the writer format code (0 MPEG-1, 1 MPEG-2, 2 H.261, 3
// H.263, 4 MPEG-4 visual, 5 its compact variant, 8 JPEG, 6 and others the
// wrapper stream). A picture size the format cannot carry is refused with an
// error.
ReemittedStream ReemitElementaryStream(std::span<const uint8_t> stream, int8_t writerFormat);

// The same for the pictures of a stream of the reader format `readerFormat`
// (4 MPEG-4 visual, any other the wrapper stream), each handed over whole;
// the first holds the sequence header.
ReemittedStream ReemitPictures(uint8_t readerFormat, std::span<const uint8_t> stream,
                               std::span<const PictureSpan> pictures, int8_t writerFormat);

}  // namespace pv::codec
