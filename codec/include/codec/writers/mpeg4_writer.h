// Writer of MPEG-4 visual (ISO/IEC 14496-2) streams. Writer format code 4:
// standard simple-object streams, every re-emitted macroblock coded again
// with the standard's syntax (combined motion and texture; a video packet
// only where the quantiser jumps further than a macroblock can step). Writer format code 5: the
// codec's compact variant, with a short video object layer header, the compact macroblock header,
// and the texture of each macroblock as the wrapper stream's run/level codes, byte-aligned.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "codec/intra_predictor.h"
#include "codec/stream_writer.h"

namespace pv::codec {

class Mpeg4VisualWriter final : public StreamWriter {
public:
    Mpeg4VisualWriter(SequenceParams* params, PictureInfo* picture, ReaderWorkArea* workArea,
                      int8_t code);

    // Visual object sequence, visual object and video object layer headers.
    int WriteSequenceHeader() override;
    // Group of VOPs and the user data (the text and the parameter block).
    int WriteGroupHeader(const char* text) override;
    // The VOP header; a not-coded picture (type 3) is a P VOP with vop_coded 0.
    int WritePictureHeader() override;
    int WriteMacroblock(const MacroblockRecord* aboveLeft, const MacroblockRecord* above,
                        const MacroblockRecord* aboveRight, const MacroblockRecord* left,
                        const MacroblockRecord* mb, MacroblockIndexEntry* info) override;
    // Stuffing to the byte boundary: a 0 bit and 1 bits, 0x7F when aligned.
    int FinishPicture() override;
    // Byte alignment with 0 bits and the visual object sequence end code.
    int WriteSequenceEnd() override;

    // vop_time_increment units per picture period at the 30000 resolution.
    static int TimeIncrementPerPicture(double rate);

    // The time scale of the stream: vop_time_increment_resolution and the
    // increment per picture, 30000 and TimeIncrementPerPicture reduced by
    // their common factor (25 pictures per second: 25 and 1), and the bits
    // of a vop_time_increment.
    struct TimeScale {
        int resolution = 30000;
        int increment = 1200;
        int bits = 15;
    };
    static TimeScale TimeScaleFor(double rate);

private:
    // The time scale this format writes: the compact variant's header has
    // fixed fields for the 30000 resolution.
    TimeScale StreamTimeScale(double rate) const;
    void PutCompactSequenceHeader();
    // Pending bits filled with 0 bits and a final 1; nothing when aligned.
    void PutAlignment();
    // The compact variant's texture: the wrapper stream's coefficient codes
    // of the coded blocks, copied as the wrapper reader left them (inner
    // code 5) or coded from the run/level lists, ending on a byte boundary.
    void PutTexture(const MacroblockRecord& mb);
    struct Vector {
        int x = 0;
        int y = 0;
    };

    void PutStuffing();
    // Time of a picture in units of the time scale's resolution.
    int64_t TimeOf(double ticks) const;
    void PutVector(int fcode, int dx, int dy);
    void PutComponent(int fcode, int difference);
    void PutIntraDc(bool luma, int difference);
    void PutBlock(bool intra, int block);
    void PutCoefficient(bool intra, bool last, int run, int level);
    // The DC difference of an intra block and where this stream predicts
    // it (and its AC levels) from.
    int IntraDcDifference(const MacroblockRecord& mb, const MacroblockRecord* aboveLeft,
                          const MacroblockRecord* above, const MacroblockRecord* left, int block,
                          IntraPredictor::Direction* direction);
    // An intra macroblock's levels as this stream codes them: raster order,
    // the first row or column less this stream's AC prediction when the
    // source predicted AC levels and the differences fit the escape.
    struct IntraTexture {
        std::array<std::array<int32_t, 64>, 6> levels{};
        std::array<const std::array<uint8_t, 64>*, 6> scan{};
        uint8_t pattern = 0;  // blocks with AC levels
        bool acPredicted = false;
    };
    IntraTexture PrepareIntra(const MacroblockRecord& mb,
                              const std::array<IntraPredictor::Direction, 6>& directions);
    // A video packet starting at macroblock `index` with `quantiser`.
    void PutVideoPacketHeader(int index, int quantiser);
    void PutIntraBlock(const std::array<int32_t, 64>& levels, const std::array<uint8_t, 64>& scan);
    uint8_t& Colocated(int column, int row);

    // Standard B macroblock header and vectors; false when nothing is
    // written (the co-located macroblock was not coded).
    bool PutStandardB(const MacroblockRecord& mb, uint8_t pattern);
    void PutCompactHeader(const MacroblockRecord& mb, bool notCoded);

    const bool compactFormat_;  // writer format code 5
    TimeScale time_;
    // Whole seconds of the last I or P picture and of the one before it: the
    // bases of modulo_time_base of I/P and of B pictures.
    int64_t referenceSeconds_ = 0;
    int64_t previousSeconds_ = 0;
    int vopQuantiser_ = 1;
    int runningQuantiser_ = 1;  // the quantiser of the next macroblock
    int packetStart_ = 0;       // first macroblock of the current video packet
    // First rows and columns of the picture's intra blocks: as the source
    // predicted (its video packets) and as this stream predicts.
    IntraPredictor sourceIntra_;
    IntraPredictor outputIntra_;
    // Forward and backward vector predictors of B pictures.
    Vector forwardPredictor_;
    Vector backwardPredictor_;
    // Flags of each macroblock of the last P picture (0 not coded), column
    // major; every I picture sets them to 1.
    std::vector<uint8_t> colocated_;
    int colocatedHeight_ = 0;
    uint8_t colocatedOutside_ = 1;
};

}  // namespace pv::codec
