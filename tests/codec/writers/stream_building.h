// Test helper: coded streams written straight from macroblock records by a
// stream writer, and the bits of its output.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "codec/block_tables.h"
#include "codec/records.h"
#include "codec/stream_writer.h"

namespace pv::codec::test {

// The sequence record of a writer test: size, rate and picture types, the
// parameter block's fields at their MPEG-4 values, no matrices.
inline SequenceParams WriterParams(int widthMb, int heightMb, double rate = 25.0,
                                   uint8_t pictureTypes = 2) {
    SequenceParams p = DefaultSequenceParams(kFormatMpeg4Visual, 0);
    p.widthMb = widthMb;
    p.heightMb = heightMb;
    p.rate = rate;
    p.pictureTypes = pictureTypes;
    p.codingFormat = 4;
    p.containerFormat = 4;
    p.modeDetail = 1;
    p.carriedFlag = 0;
    p.matricesPresent = 0;
    return p;
}

struct Coefficient {
    int run;
    int level;
};

// One macroblock as a reader would leave it.
struct BuiltMacroblock {
    uint8_t flags = kMbForward;
    int quantiser = 5;
    std::array<int, 4> vx{};  // luminance vectors (one-vector: [0])
    std::array<int, 4> vy{};
    int backwardX = 0;  // interpolated macroblocks
    int backwardY = 0;
    std::array<int, 6> dc{};  // intra DC levels
    std::array<std::vector<Coefficient>, 6> blocks;
    bool notCoded = false;
};

struct BuiltPicture {
    uint8_t type = kPictureI;
    double ticks = 0;
    int quantiser = 5;
    int roundingType = 0;
    std::vector<BuiltMacroblock> macroblocks;  // raster order, widthMb x heightMb
};

// Fills the records of one macroblock: the run/level lists in zigzag order
// and the same levels at their raster positions (an intra block's from
// position 1 on, its DC apart).
inline void FillRecords(const BuiltMacroblock& b, int column, int row, MacroblockRecord* mb,
                        ReaderWorkArea* work) {
    *mb = MacroblockRecord{};
    mb->column = column;
    mb->row = row;
    mb->flags = b.flags;
    mb->quantiser = static_cast<int8_t>(b.quantiser);
    mb->notCoded = b.notCoded;
    const bool four = (b.flags & kMbFourVectors) != 0;
    for (std::size_t k = 0; k < 4; ++k) {
        mb->vectorX[k] = four ? b.vx[k] : b.vx[0];
        mb->vectorY[k] = four ? b.vy[k] : b.vy[0];
    }
    mb->backwardX[0] = b.backwardX;
    mb->backwardY[0] = b.backwardY;
    *work = ReaderWorkArea{};
    for (std::size_t k = 0; k < 6; ++k) {
        mb->dc[k] = b.dc[k];
        mb->dcValue[k] = b.dc[k] * 8;  // the DC at step 8
        work->counts[k] = static_cast<int32_t>(b.blocks[k].size());
        std::size_t position = (b.flags & kMbIntra) != 0 ? 1 : 0;
        for (std::size_t i = 0; i < b.blocks[k].size(); ++i) {
            work->runs[k][i] = static_cast<uint8_t>(b.blocks[k][i].run);
            work->levels[k][i] = b.blocks[k][i].level;
            position += static_cast<std::size_t>(b.blocks[k][i].run);
            if (position < 64) {
                work->coefficients[k][kZigzagScan[position]] = b.blocks[k][i].level;
            }
            ++position;
        }
        if (!b.blocks[k].empty()) {
            mb->codedBlockPattern |= static_cast<uint8_t>(1 << (5 - k));
        }
    }
}

// Writes a sequence header and the pictures (a group header before every I
// picture) with the writer of `code`; `params` gives size and rate.
inline std::vector<uint8_t> BuildStream(SequenceParams params,
                                        const std::vector<BuiltPicture>& pictures, int8_t code) {
    PictureInfo info;
    ReaderWorkArea work;
    std::unique_ptr<StreamWriter> writer;
    CreateStreamWriter(&writer, &params, &info, &work, code);
    std::vector<uint8_t> out(1 << 20);
    writer->SetOutput(out);
    writer->WriteSequenceHeader();
    const int w = params.widthMb;
    for (const BuiltPicture& picture : pictures) {
        info.type = picture.type;
        info.ticks = picture.ticks;
        info.quantSum = picture.quantiser;
        PictureCoding coding;
        coding.displayTime = picture.ticks;
        coding.roundingType = picture.roundingType;
        writer->SetCoding(coding);
        if (picture.type == kPictureI) {
            writer->WriteGroupHeader(nullptr);
        }
        writer->WritePictureHeader();
        std::vector<MacroblockRecord> records(picture.macroblocks.size());
        for (std::size_t i = 0; i < picture.macroblocks.size(); ++i) {
            const int column = static_cast<int>(i) % w;
            const int row = static_cast<int>(i) / w;
            FillRecords(picture.macroblocks[i], column, row, &records[i], &work);
            auto at = [&](int c, int r) -> const MacroblockRecord* {
                if (c < 0 || r < 0 || c >= w || r >= row + 1) {
                    return nullptr;
                }
                const std::size_t index = static_cast<std::size_t>(r * w + c);
                return index < i ? &records[index] : nullptr;
            };
            MacroblockIndexEntry entry;
            writer->WriteMacroblock(at(column - 1, row - 1), at(column, row - 1),
                                    at(column + 1, row - 1), at(column - 1, row), &records[i],
                                    &entry);
        }
        writer->FinishPicture();
    }
    writer->AlignAndFlush();
    out.resize(static_cast<std::size_t>(writer->bitsWritten() / 8));
    return out;
}

inline std::string Bits(const std::vector<uint8_t>& bytes, std::size_t from, std::size_t count) {
    std::string bits;
    for (std::size_t i = from; i < from + count && i / 8 < bytes.size(); ++i) {
        bits += ((bytes[i / 8] >> (7 - i % 8)) & 1) != 0 ? '1' : '0';
    }
    return bits;
}

}  // namespace pv::codec::test
