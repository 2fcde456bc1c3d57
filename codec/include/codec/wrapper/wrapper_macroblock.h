// The macroblock syntax of the wrapper stream: a head byte (kind and
// quantiser), an intra body (six DC bytes and the pattern) or an inter body
// (one vector and the pattern), the run/level codes of the coded blocks, and
// 1 bits up to the next multiple of 32 bits counted from the picture's first
// byte.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "codec/bit_reader.h"
#include "codec/records.h"
#include "codec/stream_writer.h"

namespace pv::codec::wrapper {

// Head kinds (bits 6-5 of the head byte).
inline constexpr int kKindIntra = 0;
inline constexpr int kKindForward = 2;
inline constexpr int kKindBackward = 3;

// One coefficient code of the run/level table (ISO/IEC 13818-2 Table B.14,
// with 11 for run 0 / level 1 at every position); a sign bit follows it.
struct CoefficientCode {
    uint16_t code = 0;
    uint8_t length = 0;  // 0: the pair has no code, the escape carries it
};
CoefficientCode CodeOf(int run, int magnitude);
inline constexpr uint32_t kEndOfBlock = 0b10;  // 2 bits
inline constexpr uint32_t kEscape = 0b000001;  // 6 bits

// Writes one macroblock and its padding. `pictureType` is the picture's type
// (every macroblock of an I picture takes the intra body). Levels above 255
// in magnitude and vectors outside -128..127 are limited to what the bytes
// carry.
void WriteMacroblock(StreamWriter& out, const MacroblockRecord& mb, const ReaderWorkArea& work,
                     uint8_t pictureType, int innerFormat);

// The run/level codes of the blocks whose bit is set in `pattern` (bit 5 =
// block 0), each block's ended by the end-of-block code: the coefficient part
// of a macroblock, which inner code 5 keeps uncoded.
void WriteCoefficients(StreamWriter& out, const ReaderWorkArea& work, uint8_t pattern);

// Reads one macroblock and skips its padding: the record (flags, quantiser,
// dc, vectors, pattern; column and row kept) and the work area (run/level
// lists, counts, coefficients at their zigzag positions). Inner code 5: the
// coefficient bits are not decoded; block 0's first level slot receives the
// byte offset in the reader's input where they begin and block 0's count
// the number of bytes they take. Returns false when the data ended inside
// the macroblock.
bool ReadMacroblock(BitReader& in, uint8_t pictureType, int innerFormat, MacroblockRecord* mb,
                    ReaderWorkArea* work);

}  // namespace pv::codec::wrapper
