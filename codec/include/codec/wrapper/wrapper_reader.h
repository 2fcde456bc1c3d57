// Reader of the codec's wrapper stream (every format code other than 4):
// the sequence, group and picture records and the wrapped macroblocks.
#pragma once

#include <span>

#include "codec/stream_reader.h"

namespace pv::codec {

class WrapperStreamReader final : public StreamReader {
public:
    // Fills the fields of `params` that are not given with the wrapper
    // stream's defaults.
    WrapperStreamReader(SequenceParams* params, PictureInfo* picture, ReaderWorkArea* workArea);

    // Each record operation expects the record at the current byte; on
    // kNeedMoreData or kStartCodeNotFound nothing is taken (except the
    // bytes of a text block that is too long).
    Result ReadSequenceHeader(int64_t* position) override;
    Result ReadGroupHeader(int64_t* position, std::span<char> text) override;
    Result ReadPictureHeader(int64_t* position) override;
    int64_t ReadMacroblock(const MacroblockRecord* aboveLeft, const MacroblockRecord* above,
                           const MacroblockRecord* aboveRight, const MacroblockRecord* left,
                           MacroblockRecord* mb) override;

    // The code of the syntax whose macroblocks are wrapped.
    int innerFormat() const { return innerFormat_; }

private:
    std::span<const uint8_t> Rest() const;
    Result Finish(Result status, std::size_t bytes, int64_t* position);

    int innerFormat_ = 0;
};

}  // namespace pv::codec
