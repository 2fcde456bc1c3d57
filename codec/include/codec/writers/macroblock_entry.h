// Pieces the re-coding writers share: the macroblock index entry they fill,
// the blocks that really carry coefficients, the size category of a value,
// and an intra DC at the fixed scale of 8 that MPEG-1/2, H.261, H.263 and
// JPEG use.
#pragma once

#include <algorithm>
#include <cstdint>

#include "codec/records.h"
#include "codec/stream_writer.h"

namespace pv::codec {

// The entry fields known before a macroblock is written.
inline MacroblockIndexEntry BeginIndexEntry(const StreamWriter& writer, const MacroblockRecord& mb,
                                            int widthMb, bool intra) {
    MacroblockIndexEntry entry;
    entry.startByte = static_cast<int32_t>(writer.BitCount() / 8);
    entry.startBitsPending = static_cast<uint8_t>(writer.BitCount() % 8);
    entry.quantiser = static_cast<uint8_t>(mb.quantiser);
    entry.notIntra = intra ? 0 : 1;
    entry.macroblockNumber = static_cast<int16_t>(mb.row * widthMb + mb.column);
    return entry;
}

// Completes the entry with where the macroblock ended and hands it over.
inline void FinishIndexEntry(const StreamWriter& writer, MacroblockIndexEntry entry,
                             MacroblockIndexEntry* info) {
    entry.endByte = static_cast<int32_t>(writer.BitCount() / 8);
    entry.endBitsPending = static_cast<uint8_t>(writer.BitCount() % 8);
    if (info != nullptr) {
        *info = entry;
    }
}

// The coded block pattern as the coefficients have it: a block counts only
// when its pattern bit is set and it has coefficients (an intra block's DC
// travels apart). Bit 5 is block 0.
inline uint8_t CoefficientPattern(const MacroblockRecord& mb, const ReaderWorkArea& work) {
    uint8_t pattern = 0;
    for (int k = 0; k < 6; ++k) {
        if (((mb.codedBlockPattern >> (5 - k)) & 1) != 0 &&
            work.counts[static_cast<std::size_t>(k)] > 0) {
            pattern |= static_cast<uint8_t>(1 << (5 - k));
        }
    }
    return pattern;
}

// The size category of a value: the bits of its magnitude (0 for 0), as
// the DC and coefficient codes of MPEG and JPEG count them.
inline int SizeCategory(int magnitude) {
    int size = 0;
    while (magnitude > 0) {
        ++size;
        magnitude >>= 1;
    }
    return size;
}

// An intra block's DC at the fixed DC step of 8 (MPEG-1, H.261, H.263,
// JPEG): the reader's DC level times its own scaler, rounded to eighths.
// The stream's own scaler may be anything from 8 to 46.
inline int DcInEighths(const MacroblockRecord& mb, int block) {
    return (std::clamp(mb.dcValue[static_cast<std::size_t>(block)], 0, 2047) + 4) / 8;
}

}  // namespace pv::codec
