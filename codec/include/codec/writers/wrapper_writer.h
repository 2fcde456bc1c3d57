// Writer of the codec's wrapper stream: the writer of every format code
// without a writer of its own (6, 7, 9 and above, and negative codes).
#pragma once

#include "codec/stream_writer.h"

namespace pv::codec {

class WrapperStreamWriter final : public StreamWriter {
public:
    // The inner format (the wrapped syntax, `format` & 0x3F) is taken from
    // `params` now.
    WrapperStreamWriter(SequenceParams* params, PictureInfo* picture, ReaderWorkArea* workArea,
                        int8_t code);

    int WriteSequenceHeader() override;
    // `text` (may be null) is a text record of up to 128 bytes.
    int WriteGroupHeader(const char* text) override;
    int WritePictureHeader() override;
    // The macroblock index entry is not filled.
    int WriteMacroblock(const MacroblockRecord* aboveLeft, const MacroblockRecord* above,
                        const MacroblockRecord* aboveRight, const MacroblockRecord* left,
                        const MacroblockRecord* mb, MacroblockIndexEntry* info) override;
    // Macroblocks end aligned: nothing to add.
    int FinishPicture() override;
    // The wrapper stream has no end record.
    int WriteSequenceEnd() override { return 0; }

private:
    int PutRecord(std::span<const uint8_t> record);

    int innerFormat_ = 0;
};

}  // namespace pv::codec
