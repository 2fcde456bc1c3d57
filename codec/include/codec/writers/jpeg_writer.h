// Writer of baseline JPEG images (writer format code 8): one image per
// intra picture, one MCU per macroblock, the quantised coefficients of the
// macroblocks re-coded with the standard Huffman tables of T.81 Annex K.
// Predicted pictures carry only differences to their reference, which no
// still image can show, so they are left out of the output.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "codec/stream_writer.h"

namespace pv::codec {

class JpegWriter final : public StreamWriter {
public:
    JpegWriter(SequenceParams* params, PictureInfo* picture, ReaderWorkArea* workArea, int8_t code);

    // The quantisation table of the images (the stream's intra matrix, or
    // the MPEG-1 default) and the Huffman codes; writes nothing.
    int WriteSequenceHeader() override;
    // SOI, DQT, SOF0, DHT and SOS of an intra picture's image.
    int WritePictureHeader() override;
    // One MCU. The macroblock index entry is not filled.
    int WriteMacroblock(const MacroblockRecord* aboveLeft, const MacroblockRecord* above,
                        const MacroblockRecord* aboveRight, const MacroblockRecord* left,
                        const MacroblockRecord* mb, MacroblockIndexEntry* info) override;
    // Zero bits to the byte boundary, then EOI.
    int FinishPicture() override;

    // The DQT entries of quantiser `q` in zigzag order: entry 0 as the
    // table has it, the others scaled by q / 8, each held to 1..255 (a
    // JPEG table entry is one byte and 0 divides by zero).
    static std::array<uint8_t, 64> ScaledTable(const std::array<uint8_t, 64>& table, int q);

private:
    struct HuffmanCode {
        uint16_t code = 0;
        uint8_t length = 0;
    };
    using CodeTable = std::array<HuffmanCode, 256>;

    void PutEntropyBits(int n, uint32_t v);
    void PutSymbol(const CodeTable& table, int symbol);
    void PutValueBits(int size, int value);
    void PutBlock(int block, int dc);
    void PutSegment(uint16_t marker, std::span<const uint8_t> body);

    bool writing_ = false;
    std::array<uint8_t, 64> quantTable_{};  // row-major
    std::array<CodeTable, 4> codes_{};      // DC Y, DC C, AC Y, AC C
    std::array<int, 3> dcPredictor_{};
    uint32_t entropyBits_ = 0;  // entropy-coded bits not yet a whole byte
    int entropyCount_ = 0;
};

}  // namespace pv::codec
