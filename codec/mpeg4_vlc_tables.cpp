/*
 * Holds the variable-length codes of MPEG-4 video as arrays and expands them into lookups that
 * resolve a code in one step. The position of a code in its array is its symbol, so the order of
 * entries carries meaning and must not change. A lookup is indexed with the next kLookupBits bits
 * of the stream and gives the symbol and the code length. The coefficient tables add run, level
 * and last flag by symbol, plus a second lookup that takes in the sign bit. The span functions
 * expose the same arrays, so a code picked there by symbol decodes back to that symbol.
 */
#include "codec/mpeg4_vlc_tables.h"

#include <algorithm>

namespace pv::codec::mpeg4 {
namespace {

// Table B-6.
constexpr VlcCode kIntraMcbpc[] = {
    {1, 1}, {1, 3}, {2, 3}, {3, 3},  // intra, cbpc 0..3
    {1, 4}, {1, 6}, {2, 6}, {3, 6},  // intra + dquant
    {1, 9},                          // stuffing
};

// Table B-7.
constexpr VlcCode kInterMcbpc[] = {
    {1, 1}, {3, 4}, {2, 4}, {5, 6},  // inter
    {3, 3}, {7, 7}, {6, 7}, {5, 9},  // inter + dquant
    {2, 3}, {5, 7}, {4, 7}, {5, 8},  // inter, four vectors
    {3, 5}, {4, 8}, {3, 8}, {3, 7},  // intra
    {4, 6}, {4, 9}, {3, 9}, {2, 9},  // intra + dquant
    {1, 9},                          // stuffing
};

// Table B-8.
constexpr VlcCode kCbpy[] = {
    {3, 4}, {5, 5}, {4, 5}, {9, 4},  {3, 5}, {7, 4}, {2, 6}, {11, 4},
    {2, 5}, {3, 6}, {5, 4}, {10, 4}, {4, 4}, {8, 4}, {6, 4}, {3, 2},
};

// Table B-12, by |motion_code|.
constexpr VlcCode kMotion[] = {
    {1, 1},   {1, 2},  {1, 3},   {1, 4},   {3, 6},   {5, 7},   {4, 7},   {3, 7},   {11, 9},
    {10, 9},  {9, 9},  {17, 10}, {16, 10}, {15, 10}, {14, 10}, {13, 10}, {12, 10}, {11, 10},
    {10, 10}, {9, 10}, {8, 10},  {7, 10},  {6, 10},  {5, 10},  {4, 10},  {7, 11},  {6, 11},
    {5, 11},  {4, 11}, {3, 11},  {2, 11},  {3, 12},  {2, 12},
};

// Tables B-13 and B-14.
constexpr VlcCode kDcLuminance[] = {
    {3, 3}, {3, 2}, {2, 2}, {2, 3}, {1, 3},  {1, 4},  {1, 5},
    {1, 6}, {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11},
};
// The index is the DC size, 0 to 12. From size 2 on, the code is a single 1 bit after size - 1
// zeros: size 5 is {1, 5}, or 00001. Luminance reaches this pattern at size 4 with one bit less,
// {1, 3}.
constexpr VlcCode kDcChrominance[] = {
    {3, 2}, {2, 2}, {1, 2}, {1, 3},  {1, 4},  {1, 5},  {1, 6},
    {1, 7}, {1, 8}, {1, 9}, {1, 10}, {1, 11}, {1, 12},
};

// Table B-16 (intra): codes, then run, level; entries 67.. have last = 1.
constexpr VlcCode kIntraCoefficient[] = {
    {0x2, 2},   {0x6, 3},   {0xf, 4},   {0xd, 5},   {0xc, 5},   {0x15, 6},  {0x13, 6},  {0x12, 6},
    {0x17, 7},  {0x1f, 8},  {0x1e, 8},  {0x1d, 8},  {0x25, 9},  {0x24, 9},  {0x23, 9},  {0x21, 9},
    {0x21, 10}, {0x20, 10}, {0xf, 10},  {0xe, 10},  {0x7, 11},  {0x6, 11},  {0x20, 11}, {0x21, 11},
    {0x50, 12}, {0x51, 12}, {0x52, 12}, {0xe, 4},   {0x14, 6},  {0x16, 7},  {0x1c, 8},  {0x20, 9},
    {0x1f, 9},  {0xd, 10},  {0x22, 11}, {0x53, 12}, {0x55, 12}, {0xb, 5},   {0x15, 7},  {0x1e, 9},
    {0xc, 10},  {0x56, 12}, {0x11, 6},  {0x1b, 8},  {0x1d, 9},  {0xb, 10},  {0x10, 6},  {0x22, 9},
    {0xa, 10},  {0xd, 6},   {0x1c, 9},  {0x8, 10},  {0x12, 7},  {0x1b, 9},  {0x54, 12}, {0x14, 7},
    {0x1a, 9},  {0x57, 12}, {0x19, 8},  {0x9, 10},  {0x18, 8},  {0x23, 11}, {0x17, 8},  {0x19, 9},
    {0x18, 9},  {0x7, 10},  {0x58, 12}, {0x7, 4},   {0xc, 6},   {0x16, 8},  {0x17, 9},  {0x6, 10},
    {0x5, 11},  {0x4, 11},  {0x59, 12}, {0xf, 6},   {0x16, 9},  {0x5, 10},  {0xe, 6},   {0x4, 10},
    {0x11, 7},  {0x24, 11}, {0x10, 7},  {0x25, 11}, {0x13, 7},  {0x5a, 12}, {0x15, 8},  {0x5b, 12},
    {0x14, 8},  {0x13, 8},  {0x1a, 8},  {0x15, 9},  {0x14, 9},  {0x13, 9},  {0x12, 9},  {0x11, 9},
    {0x26, 11}, {0x27, 11}, {0x5c, 12}, {0x5d, 12}, {0x5e, 12}, {0x5f, 12}, {0x3, 7},
};
// Parallel to kIntraCoefficient and kIntraLevel: entry i of all three describes one symbol. Entry
// 27, for example, is code {0xe, 4} with run 1 and level 1. The final code of the code array has
// no entry here, since it is the escape and carries no run or level of its own.
constexpr uint8_t kIntraRun[kCoefficientCodes] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0, 0,
    0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  2,  2,  2,  2,  2,  3,  3,  3,  3,  4,  4,  4,  5,  5, 5,
    6, 6, 6, 7, 7, 7, 8, 8, 9, 9, 10, 11, 12, 13, 14, 0,  0,  0,  0,  0,  0,  0,  0,  1,  1, 1,
    2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20,
};
// Within one run and one last flag the levels count up from 1 without gaps, as in 1 to 27 for run
// 0 at the start. Moving an entry means moving it in the code and run arrays too.
constexpr uint8_t kIntraLevel[kCoefficientCodes] = {
    1,  2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26,
    27, 1, 2, 3, 4, 5, 6, 7, 8, 9,  10, 1,  2,  3,  4,  5,  1,  2,  3,  4,  1,  2,  3,  1,  2,  3,
    1,  2, 3, 1, 2, 3, 1, 2, 1, 2,  1,  1,  1,  1,  1,  1,  2,  3,  4,  5,  6,  7,  8,  1,  2,  3,
    1,  2, 1, 2, 1, 2, 1, 2, 1, 2,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,
};
// Index of code {0x7, 4}, where the runs start again at 0. It must move with the arrays, because
// the last flag is derived from it alone.
constexpr int kIntraFirstLast = 67;

// Table B-17 (inter): codes, then run, level; entries 58.. have last = 1.
constexpr VlcCode kInterCoefficient[] = {
    {0x2, 2},   {0xf, 4},   {0x15, 6},  {0x17, 7},  {0x1f, 8},  {0x25, 9},  {0x24, 9},  {0x21, 10},
    {0x20, 10}, {0x7, 11},  {0x6, 11},  {0x20, 11}, {0x6, 3},   {0x14, 6},  {0x1e, 8},  {0xf, 10},
    {0x21, 11}, {0x50, 12}, {0xe, 4},   {0x1d, 8},  {0xe, 10},  {0x51, 12}, {0xd, 5},   {0x23, 9},
    {0xd, 10},  {0xc, 5},   {0x22, 9},  {0x52, 12}, {0xb, 5},   {0xc, 10},  {0x53, 12}, {0x13, 6},
    {0xb, 10},  {0x54, 12}, {0x12, 6},  {0xa, 10},  {0x11, 6},  {0x9, 10},  {0x10, 6},  {0x8, 10},
    {0x16, 7},  {0x55, 12}, {0x15, 7},  {0x14, 7},  {0x1c, 8},  {0x1b, 8},  {0x21, 9},  {0x20, 9},
    {0x1f, 9},  {0x1e, 9},  {0x1d, 9},  {0x1c, 9},  {0x1b, 9},  {0x1a, 9},  {0x22, 11}, {0x23, 11},
    {0x56, 12}, {0x57, 12}, {0x7, 4},   {0x19, 9},  {0x5, 11},  {0xf, 6},   {0x4, 11},  {0xe, 6},
    {0xd, 6},   {0xc, 6},   {0x13, 7},  {0x12, 7},  {0x11, 7},  {0x10, 7},  {0x1a, 8},  {0x19, 8},
    {0x18, 8},  {0x17, 8},  {0x16, 8},  {0x15, 8},  {0x14, 8},  {0x13, 8},  {0x18, 9},  {0x17, 9},
    {0x16, 9},  {0x15, 9},  {0x14, 9},  {0x13, 9},  {0x12, 9},  {0x11, 9},  {0x7, 10},  {0x6, 10},
    {0x5, 10},  {0x4, 10},  {0x24, 11}, {0x25, 11}, {0x26, 11}, {0x27, 11}, {0x58, 12}, {0x59, 12},
    {0x5a, 12}, {0x5b, 12}, {0x5c, 12}, {0x5d, 12}, {0x5e, 12}, {0x5f, 12}, {0x3, 7},
};
// Parallel to kInterCoefficient in the same way: entry 12 is code {0x6, 3} with run 1 and level 1.
constexpr uint8_t kInterRun[kCoefficientCodes] = {
    0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  1,  1,  1,  1,  1,  1,  2,  2,  2,
    2,  3,  3,  3,  4,  4,  4,  5,  5,  5,  6,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10,
    11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 0,  0,  0,  1,  1,
    2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
    23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40,
};
// Entry 61 pairs code {0xf, 6} with run 1 and level 1, and has last = 1 because it lies past
// kInterFirstLast.
constexpr uint8_t kInterLevel[kCoefficientCodes] = {
    1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 1, 2, 3, 4, 1, 2, 3, 1,
    2, 3, 1, 2, 3, 1, 2, 3, 1, 2,  1,  2,  1, 2, 1, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 2, 3, 1,  2,  1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  1,  1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
};
constexpr int kInterFirstLast = 58;

// The extra code is the escape, whose symbol is therefore kCoefficientCodes. The check also
// protects BuildCoefficients, which indexes the codes without testing the size of the span.
static_assert(std::size(kIntraCoefficient) == kCoefficientCodes + 1);
static_assert(std::size(kInterCoefficient) == kCoefficientCodes + 1);

// Gives a code all the slots whose leading bits equal it, so the bits that follow the code in the
// stream don't affect the result. No code may be longer than kLookupBits, or the shift would be
// negative; the longest ones here have 12 bits. Slots that no code covers keep the default entry.
VlcLookup BuildLookup(std::span<const VlcCode> codes) {
    VlcLookup lookup{};
    for (size_t symbol = 0; symbol < codes.size(); ++symbol) {
        const VlcCode c = codes[symbol];
        const int shift = kLookupBits - c.length;
        // With kLookupBits at 12, code {3, 3} is shifted by 9 and fills the 512 slots 1536 to
        // 2047, which are the values starting with 011. No code is a prefix of another, so the
        // ranges don't overlap.
        const size_t first = static_cast<size_t>(c.code) << shift;
        const size_t count = size_t{1} << shift;
        for (size_t i = first; i < first + count && i < lookup.size(); ++i) {
            lookup[i] = VlcLookupEntry{static_cast<int16_t>(symbol), c.length};
        }
    }
    return lookup;
}

// Fills the tables by symbol, the limits and both lookups. run and level must hold
// kCoefficientCodes entries, and codes at least as many.
CoefficientTable BuildCoefficients(std::span<const VlcCode> codes, const uint8_t* run,
                                   const uint8_t* level, int firstLast) {
    CoefficientTable t{};
    for (int i = 0; i < kCoefficientCodes; ++i) {
        t.run[i] = run[i];
        t.level[i] = level[i];
        t.last[i] = i >= firstLast ? 1 : 0;
        // Largest level that has a code for this last flag and run. Escaped coefficients in MPEG-4
        // are coded relative to these limits. For intra with last = 0 and run 0 the result is 27.
        auto& maxLevel = t.maxLevel[t.last[i]][run[i]];
        maxLevel = std::max(maxLevel, level[i]);
        // The reverse limit, indexed by level: the longest run with a code. For intra with last =
        // 0 and level 1 it is 14.
        auto& maxRun = t.maxRun[t.last[i]][level[i]];
        maxRun = std::max(maxRun, run[i]);
    }
    // This lookup includes the escape, as it is built from the whole span.
    t.lookup = BuildLookup(codes);
    // Stops before the escape, for which run[i] and level[i] would be read past their end.
    for (int i = 0; i < kCoefficientCodes; ++i) {
        const VlcCode c = codes[static_cast<size_t>(i)];
        const int length = c.length + 1;  // with the sign bit
        // A code that fills the index on its own leaves no room for its sign. It stays out of
        // signedLookup and is found through lookup.
        if (length > kLookupBits) {
            continue;
        }
        for (int sign = 0; sign < 2; ++sign) {
            const int shift = kLookupBits - length;
            // The sign is the bit after the code, 1 for negative. Code {0x2, 2} becomes 100 for
            // level 1 and 101 for level -1, both with length 3, so one access yields the signed
            // level and the full number of bits to skip.
            const size_t first = static_cast<size_t>((c.code << 1) | sign) << shift;
            const size_t count = size_t{1} << shift;
            const CoefficientTable::SignedEntry entry{
                static_cast<int8_t>(sign != 0 ? -level[i] : level[i]), run[i], t.last[i],
                static_cast<uint8_t>(length)};
            for (size_t k = first; k < first + count && k < t.signedLookup.size(); ++k) {
                t.signedLookup[k] = entry;
            }
        }
    }
    return t;
}

}  // namespace

// The lookup is built on the first call, and C++ makes that initialisation happen once even with
// several threads. The reference stays valid until the program ends; the other lookup functions
// work alike.
const VlcLookup& IntraMcbpcLookup() {
    static const VlcLookup t = BuildLookup(kIntraMcbpc);
    return t;
}
const VlcLookup& InterMcbpcLookup() {
    static const VlcLookup t = BuildLookup(kInterMcbpc);
    return t;
}
const VlcLookup& CbpyLookup() {
    static const VlcLookup t = BuildLookup(kCbpy);
    return t;
}
const VlcLookup& MotionCodeLookup() {
    static const VlcLookup t = BuildLookup(kMotion);
    return t;
}
const VlcLookup& DcSizeLuminanceLookup() {
    static const VlcLookup t = BuildLookup(kDcLuminance);
    return t;
}
const VlcLookup& DcSizeChrominanceLookup() {
    static const VlcLookup t = BuildLookup(kDcChrominance);
    return t;
}
// The four arguments belong together: run, level and first-last index must come from the same
// table as the codes.
const CoefficientTable& IntraCoefficients() {
    static const CoefficientTable t =
        BuildCoefficients(kIntraCoefficient, kIntraRun, kIntraLevel, kIntraFirstLast);
    return t;
}
const CoefficientTable& InterCoefficients() {
    static const CoefficientTable t =
        BuildCoefficients(kInterCoefficient, kInterRun, kInterLevel, kInterFirstLast);
    return t;
}

// The spans refer to constant arrays with static storage, so callers may keep them.
std::span<const VlcCode> IntraMcbpcCodes() {
    return kIntraMcbpc;
}
std::span<const VlcCode> InterMcbpcCodes() {
    return kInterMcbpc;
}
std::span<const VlcCode> CbpyCodes() {
    return kCbpy;
}
std::span<const VlcCode> MotionCodes() {
    return kMotion;
}
std::span<const VlcCode> DcSizeLuminanceCodes() {
    return kDcLuminance;
}
std::span<const VlcCode> DcSizeChrominanceCodes() {
    return kDcChrominance;
}
// Includes the escape as the final element, one more than there are run and level entries.
std::span<const VlcCode> IntraCoefficientCodes() {
    return kIntraCoefficient;
}
std::span<const VlcCode> InterCoefficientCodes() {
    return kInterCoefficient;
}

}  // namespace pv::codec::mpeg4
