// Writer of MPEG-1 video (ISO/IEC 11172-2, writer format code 0) and MPEG-2
// video Main Profile at Main Level (ISO/IEC 13818-2, code 1) streams: the
// sequence, group and picture headers with the codec's parameter block in
// the group's user data, one slice per macroblock row, and the macroblocks
// re-coded with the MPEG-1 code tables.
#pragma once

#include <array>
#include <cstdint>

#include "codec/stream_writer.h"

namespace pv::codec {

class Mpeg12Writer final : public StreamWriter {
public:
    // Code 1 makes the MPEG-2 writer, any other the MPEG-1 one.
    Mpeg12Writer(SequenceParams* params, PictureInfo* picture, ReaderWorkArea* workArea,
                 int8_t code);

    // frame_rate_code of a rate: its place in the table of the standard
    // (exact matches only), 4 (29.97) for any other rate.
    static int FrameRateCode(double rate);

    int WriteSequenceHeader() override;
    // The group of pictures and the parameter block; MPEG-2 repeats the
    // sequence header and extension before it. The text is not used.
    int WriteGroupHeader(const char* text) override;
    // The picture header (MPEG-2: and its coding extension). A not-coded
    // picture is a P picture whose macroblocks are all skipped: there is
    // no picture type for it.
    int WritePictureHeader() override;
    int WriteMacroblock(const MacroblockRecord* aboveLeft, const MacroblockRecord* above,
                        const MacroblockRecord* aboveRight, const MacroblockRecord* left,
                        const MacroblockRecord* mb, MacroblockIndexEntry* info) override;
    // Zero bits to the byte boundary.
    int FinishPicture() override;
    // Zero bits to the byte boundary, then the sequence end code.
    int WriteSequenceEnd() override;

private:
    struct Vector {
        int x = 0;
        int y = 0;
    };

    bool Mpeg2() const { return mpeg2_; }
    bool FieldPictures() const { return params_->interlaced == 2; }
    void PutSequenceHeaderFields();
    void PutSequenceExtension();
    // Picture coding type of the macroblock's field or frame (0 I, 1 P, 2 B).
    int CodingTypeAt(int row) const;
    void StartSlice(int row, int quantiser);
    void PutAddressIncrement();
    void PutMotionDifference(int difference);
    void PutBlock(bool intra, int dc, int block);
    void PutCoefficient(int run, int level);
    // Every macroblock of the picture skipped: a slice per row with its
    // first and last macroblock coded as unchanged.
    void PutUnchangedMacroblocks();

    bool mpeg2_;
    uint8_t previousFlags_ = 0;
    int addressIncrement_ = 1;
    std::array<int, 3> dcPredictor_{128, 128, 128};
    Vector forwardPredictor_;
    Vector backwardPredictor_;
    int groupStartPicture_ = 0;
    int fieldParity_ = 2;
    bool repeatSequenceHeader_ = true;
    int quantiser_ = 1;  // quantiser_scale in force in the slice
};

}  // namespace pv::codec
