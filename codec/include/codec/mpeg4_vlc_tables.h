// Variable-length code tables of the MPEG-4 visual macroblock layer (the
// tables of ISO/IEC 14496-2 Annex B).
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace pv::codec::mpeg4 {

// One code of a source table: value of `length` bits.
struct VlcCode {
    uint16_t code;
    uint8_t length;
};

// Decoding lookup: indexed by the next `kLookupBits` bits; symbol -1 when no
// code matches.
inline constexpr int kLookupBits = 12;
struct VlcLookupEntry {
    int16_t symbol = -1;
    uint8_t length = 0;
};
using VlcLookup = std::array<VlcLookupEntry, 1 << kLookupBits>;

// mcbpc of I pictures: symbols 0-7 = (type - 3) * 4 + cbpc, 8 = stuffing.
inline constexpr int kIntraMcbpcStuffing = 8;
const VlcLookup& IntraMcbpcLookup();
// mcbpc of P pictures: symbols 0-19 = type * 4 + cbpc, 20 = stuffing.
inline constexpr int kInterMcbpcStuffing = 20;
const VlcLookup& InterMcbpcLookup();
// cbpy (intra meaning; inter macroblocks use 15 - value).
const VlcLookup& CbpyLookup();
// |motion_code| 0..32; a sign bit follows every non-zero code.
const VlcLookup& MotionCodeLookup();
// dct_dc_size 0..12.
const VlcLookup& DcSizeLuminanceLookup();
const VlcLookup& DcSizeChrominanceLookup();

// DCT coefficient codes: symbols 0..101 index the run/level/last tables,
// 102 is the escape. A sign bit follows every non-escape code.
inline constexpr int kCoefficientCodes = 102;
inline constexpr int kCoefficientEscape = 102;
struct CoefficientTable {
    std::array<uint8_t, kCoefficientCodes> run;
    std::array<uint8_t, kCoefficientCodes> level;
    std::array<uint8_t, kCoefficientCodes> last;
    // Escape modes: largest level for (last, run), largest run for (last, level).
    std::array<std::array<uint8_t, 64>, 2> maxLevel;
    std::array<std::array<uint8_t, 64>, 2> maxRun;
    VlcLookup lookup;
    // The code and its sign bit in one lookup of the next kLookupBits bits:
    // `length` counts both (0 for the escape, for no code, and for codes
    // whose sign bit lies beyond the looked-up bits); `level` is signed.
    struct SignedEntry {
        int8_t level = 0;
        uint8_t run = 0;
        uint8_t last = 0;
        uint8_t length = 0;
    };
    std::array<SignedEntry, 1 << kLookupBits> signedLookup;
};
const CoefficientTable& IntraCoefficients();  // Table B-16
const CoefficientTable& InterCoefficients();  // Table B-17

// The source code lists, for the table checks.
std::span<const VlcCode> IntraMcbpcCodes();
std::span<const VlcCode> InterMcbpcCodes();
std::span<const VlcCode> CbpyCodes();
std::span<const VlcCode> MotionCodes();
std::span<const VlcCode> DcSizeLuminanceCodes();
std::span<const VlcCode> DcSizeChrominanceCodes();
std::span<const VlcCode> IntraCoefficientCodes();  // 103 entries, escape last
std::span<const VlcCode> InterCoefficientCodes();

}  // namespace pv::codec::mpeg4
