// Variable-length codes of the MPEG-1 video macroblock layer (ISO/IEC
// 11172-2 Annex B) beyond those of MPEG-4 visual, for the MPEG-1/2 and
// H.261 writers and the wrapper stream's coefficients: macroblock address increments (H.261's MBA),
// macroblock types, coded block patterns (H.261's CBP) and the DC size codes. The motion codes are
// MPEG-4's (codec/mpeg4_vlc_tables.h, |code| 0..16).
#pragma once

#include <cstddef>
#include <cstdint>

#include "codec/mpeg4_vlc_tables.h"

namespace pv::codec::mpeg1 {

using mpeg4::VlcCode;

// DCT coefficients, table zero (H.261's TCOEFF): the code of (run,
// |level|) without its sign bit, length 0 when only the escape carries the
// pair. Run 0 / level 1 is the 11 form; the first coefficient of a
// non-intra block may use the short form 1s instead.
inline constexpr int kDctMaxRun = 31;
inline constexpr int kDctMaxLevel = 40;
VlcCode DctCoefficient(int run, int magnitude);
std::size_t DctCoefficientCount();
inline constexpr VlcCode kEndOfBlock{0b10, 2};
inline constexpr VlcCode kDctEscape{0b000001, 6};

// macroblock_address_increment 1..33.
VlcCode AddressIncrement(int increment);
inline constexpr VlcCode kAddressEscape{0b00000001000, 11};

// coded_block_pattern 1..63 (bit 5 = block 0); 0 is MPEG-2's code.
VlcCode CodedBlockPattern(int pattern);

// dct_dc_size_luminance and _chrominance 0..11.
VlcCode DcSizeLuminance(int size);
VlcCode DcSizeChrominance(int size);

// macroblock_type of a picture coding type (1 I, 2 P, 3 B) and the flags
// kMbIntra, kMbPatternPresent, kMbBackward, kMbForward, kMbQuantChange; a
// length of 0 for a combination the picture type has no code for.
VlcCode MacroblockType(int codingType, uint8_t flags);

}  // namespace pv::codec::mpeg1
