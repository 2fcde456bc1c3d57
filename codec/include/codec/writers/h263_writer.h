// Writer of ITU-T H.263 baseline streams (writer format code 3): picture
// layer, group-of-blocks headers, macroblocks and blocks, with no optional
// mode. Only the standard picture sizes can be carried; B pictures, which
// the baseline has not, are left out of the stream.
#pragma once

#include <cstdint>

#include "codec/stream_writer.h"

namespace pv::codec {

class H263Writer final : public StreamWriter {
public:
    H263Writer(SequenceParams* params, PictureInfo* picture, ReaderWorkArea* workArea, int8_t code);

    // The source format code of a picture size (1 sub-QCIF, 2 QCIF, 3 CIF,
    // 4 4CIF, 5 16CIF), or 0 for a size H.263 without its optional
    // custom format cannot carry.
    static int SourceFormat(int widthMb, int heightMb);

    // Pads to a byte boundary and writes the picture header. A not-coded
    // picture becomes a P picture whose macroblocks are all skipped.
    int WritePictureHeader() override;
    // The group-of-blocks header when one starts here, then the macroblock.
    int WriteMacroblock(const MacroblockRecord* aboveLeft, const MacroblockRecord* above,
                        const MacroblockRecord* aboveRight, const MacroblockRecord* left,
                        const MacroblockRecord* mb, MacroblockIndexEntry* info) override;
    // Zero bits to the byte boundary.
    int FinishPicture() override;
    // Zero bits to the byte boundary, the end-of-sequence code.
    int WriteSequenceEnd() override;

private:
    struct Vector {
        int x = 0;
        int y = 0;
    };

    // True while the current picture goes into the stream.
    bool Writing() const { return writing_; }
    void StartGroupOfBlocks(const MacroblockRecord& mb);
    Vector Predictor(const MacroblockRecord& mb, const MacroblockRecord* above,
                     const MacroblockRecord* aboveRight, const MacroblockRecord* left) const;
    void PutVectorDifference(int difference);
    void PutBlock(const MacroblockRecord& mb, bool intra, bool coded, int block);

    bool writing_ = false;
    bool gobTopRow_ = false;
    int gobNumber_ = 0;
    int quantiser_ = 1;  // the quantiser in force (PQUANT, GQUANT, DQUANT)
};

}  // namespace pv::codec
