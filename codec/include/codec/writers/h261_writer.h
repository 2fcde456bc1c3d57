// Writer of ITU-T H.261 streams (writer format code 2): picture header,
// groups of blocks of 11 x 3 macroblocks, macroblocks and blocks. Pictures
// are QCIF or CIF; a CIF picture's macroblocks arrive in raster order and
// are written group by group (two groups side by side), so each row of
// groups is held until its last macroblock. B pictures, which H.261 has
// not, are left out of the stream.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "codec/stream_writer.h"

namespace pv::codec {

class H261Writer final : public StreamWriter {
public:
    H261Writer(SequenceParams* params, PictureInfo* picture, ReaderWorkArea* workArea, int8_t code);

    // True for the two sizes H.261 carries: QCIF (11 x 9 macroblocks) and
    // CIF (22 x 18).
    static bool CarriesSize(int widthMb, int heightMb);

    // Pads to a byte boundary and writes the picture header. A not-coded
    // picture gets its group headers and no macroblock (all unchanged).
    int WritePictureHeader() override;
    // Holds the macroblock; a row of groups is written when its last one
    // arrives.
    int WriteMacroblock(const MacroblockRecord* aboveLeft, const MacroblockRecord* above,
                        const MacroblockRecord* aboveRight, const MacroblockRecord* left,
                        const MacroblockRecord* mb, MacroblockIndexEntry* info) override;
    // Writes what is still held (a picture that ended early), then zero bits
    // to the byte boundary.
    int FinishPicture() override;

private:
    struct Held {
        MacroblockRecord mb;
        ReaderWorkArea work;
        MacroblockIndexEntry* info = nullptr;
        bool present = false;
    };
    struct Vector {
        int x = 0;
        int y = 0;
    };

    void WriteHeldGroups();
    void PutGroupHeader(int groupNumber, int quantiser);
    void PutMacroblock(const Held& held, const Held* left);
    void PutBlock(const ReaderWorkArea& work, bool intra, int block);
    // The whole-sample vector the stream carries for a macroblock.
    Vector CarriedVector(const MacroblockRecord& mb) const;

    bool writing_ = false;
    int heldRow_ = -1;                   // first macroblock row of the held row of groups
    std::vector<Held> held_;             // 3 rows x widthMb, raster order
    int groupNumber_ = 0;                // GN
    std::array<uint8_t, 14> lastMba_{};  // per GN: the last macroblock address written
};

}  // namespace pv::codec
