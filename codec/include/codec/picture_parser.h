// Parses one coded picture completely: the optional sequence and group
// headers in front of it, the picture header and every macroblock, without
// reconstructing pixels. Each macroblock is handed to a sink as the reader
// left it (MacroblockRecord and ReaderWorkArea, see records.h).
//
// The parser's macroblock rows follow the picture size of the stream, so a
// new sequence header with another size never overruns them; the size used
// for a picture is in its result.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "codec/macroblock_rows.h"
#include "codec/mpeg4_reader.h"
#include "codec/records.h"

namespace pv::codec {

struct PictureParseResult {
    // kDone; a picture header result (kNeedMoreData, kStartCodeNotFound);
    // kNotSynchronised when no usable picture size is known.
    Result status = kNotSynchronised;
    bool sequenceHeader = false;  // a sequence header was read in front
    bool groupHeader = false;
    int64_t bitsConsumed = 0;  // after the closing byte alignment
    int macroblocks = 0;       // macroblocks read
    bool damaged = false;      // an invalid code ended the picture early
    bool overrun = false;      // the macroblocks needed more bits than the picture held
    int widthMb = 0;
    int heightMb = 0;
};

class PictureParser {
public:
    using MacroblockSink =
        std::function<void(const MacroblockRecord& mb, const ReaderWorkArea& blocks)>;

    // `params` is the stream's sequence record (see DefaultSequenceParams);
    // it must outlive the parser. Its format must be the MPEG-4 visual code.
    explicit PictureParser(SequenceParams* params);

    PictureParseResult Parse(std::span<const uint8_t> picture, const MacroblockSink& sink = {});

    const PictureInfo& pictureInfo() const { return pictureInfo_; }
    const std::array<char, 128>& groupText() const { return groupText_; }
    Mpeg4VisualReader& reader() { return *reader_; }

private:
    SequenceParams* params_;
    PictureInfo pictureInfo_;
    ReaderWorkArea workArea_;
    std::unique_ptr<Mpeg4VisualReader> reader_;
    MacroblockRows rows_;
    std::array<char, 128> groupText_{};
};

}  // namespace pv::codec
