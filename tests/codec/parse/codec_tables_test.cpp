// The code tables: every code decodes back to its own symbol, the escape
// limits, the scans and the DC scalers.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "codec/block_tables.h"
#include "codec/mpeg4_vlc_tables.h"

namespace pv::codec::mpeg4 {
namespace {

// Checks the code tables against the code lists they serve and against numbers written out here. A
// lookup is indexed by a window of kLookupBits bits, and the tests walk it from both sides: from a
// code to the windows it must own, and from a window to the signed entry it must give. A symbol is
// the position in the code list and also indexes the run, last and level arrays, so the order of a
// list matters.
struct Table {
    const char* name;
    std::span<const VlcCode> codes;
    const VlcLookup& lookup;
};

TEST(CodeTablesTest, EveryCodeDecodesToItsOwnSymbol) {
    const Table tables[] = {
        {"intra mcbpc", IntraMcbpcCodes(), IntraMcbpcLookup()},
        {"inter mcbpc", InterMcbpcCodes(), InterMcbpcLookup()},
        {"cbpy", CbpyCodes(), CbpyLookup()},
        {"motion", MotionCodes(), MotionCodeLookup()},
        {"dc luminance", DcSizeLuminanceCodes(), DcSizeLuminanceLookup()},
        {"dc chrominance", DcSizeChrominanceCodes(), DcSizeChrominanceLookup()},
        {"intra coefficients", IntraCoefficientCodes(), IntraCoefficients().lookup},
        {"inter coefficients", InterCoefficientCodes(), InterCoefficients().lookup},
    };
    for (const auto& t : tables) {
        size_t covered = 0;
        for (size_t symbol = 0; symbol < t.codes.size(); ++symbol) {
            const VlcCode c = t.codes[symbol];
            // The code fills the top bits of the window and the shift bits below it are free, so
            // it owns 2^shift entries; a 1-bit code takes half the table. This needs a length of
            // at most kLookupBits.
            const int shift = kLookupBits - c.length;
            // Every window starting with the code selects it (no code is a
            // prefix of another).
            for (uint32_t tail : {0u, (1u << shift) - 1}) {
                const auto& e = t.lookup[(uint32_t{c.code} << shift) | tail];
                EXPECT_EQ(e.symbol, static_cast<int>(symbol)) << t.name << " " << symbol;
                EXPECT_EQ(e.length, c.length) << t.name << " " << symbol;
            }
            covered += size_t{1} << shift;
        }
        EXPECT_LE(covered, t.lookup.size()) << t.name;
        const auto used = std::count_if(t.lookup.begin(), t.lookup.end(),
                                        [](const VlcLookupEntry& e) { return e.symbol >= 0; });
        // Overlapping codes would add their shared entries to covered twice, while used counts
        // them once, so equality needs disjoint ranges.
        EXPECT_EQ(static_cast<size_t>(used), covered) << t.name << ": overlapping codes";
    }
}

// The one-lookup coefficient table agrees with the code lookup followed by
// the sign bit for every window, and leaves to the slow path exactly the
// escape, the invalid windows and the codes whose sign bit does not fit.
TEST(CodeTablesTest, SignedCoefficientLookupEqualsCodeThenSign) {
    for (const CoefficientTable* t : {&IntraCoefficients(), &InterCoefficients()}) {
        for (uint32_t window = 0; window < t->lookup.size(); ++window) {
            const auto& code = t->lookup[window];
            const auto& fast = t->signedLookup[window];
            // Length 0 marks an entry the fast path must not use. The sign takes one bit more than
            // the code, so a code of exactly kLookupBits bits belongs here too.
            if (code.symbol < 0 || code.symbol == kCoefficientEscape ||
                code.length + 1 > kLookupBits) {
                EXPECT_EQ(fast.length, 0) << window;
                continue;
            }
            const auto symbol = static_cast<size_t>(code.symbol);
            // The sign is the first bit after the code: for a 3-bit code, the fourth bit from the
            // top. The check above keeps this shift from going negative.
            const bool negative = ((window >> (kLookupBits - 1 - code.length)) & 1) != 0;
            EXPECT_EQ(fast.length, code.length + 1) << window;
            EXPECT_EQ(fast.run, t->run[symbol]) << window;
            EXPECT_EQ(fast.last, t->last[symbol]) << window;
            EXPECT_EQ(fast.level, negative ? -t->level[symbol] : t->level[symbol]) << window;
        }
    }
}

TEST(CodeTablesTest, IntraAndInterCoefficientTablesShareOneCodeSet) {
    auto key = [](std::span<const VlcCode> codes) {
        // Order is ignored because the two lists may number the same codes differently. The length
        // is part of the key, since 01 and 001 have equal values.
        std::multiset<std::pair<int, int>> s;
        for (const auto& c : codes) {
            s.insert({c.code, c.length});
        }
        return s;
    };
    EXPECT_EQ(key(IntraCoefficientCodes()), key(InterCoefficientCodes()));
}

TEST(CodeTablesTest, EscapeLimitsFollowTheTables) {
    const auto& intra = IntraCoefficients();
    const auto& inter = InterCoefficients();
    struct Case {
        const CoefficientTable* table;
        int last, run, maxLevel;
    };
    const Case levels[] = {{&intra, 0, 0, 27}, {&intra, 0, 1, 10}, {&intra, 0, 14, 1},
                           {&intra, 1, 0, 8},  {&intra, 1, 1, 3},  {&intra, 1, 20, 1},
                           {&inter, 0, 0, 12}, {&inter, 0, 1, 6},  {&inter, 0, 26, 1},
                           {&inter, 1, 0, 3},  {&inter, 1, 1, 2},  {&inter, 1, 40, 1}};
    for (const auto& c : levels) {
        EXPECT_EQ(c.table->maxLevel[c.last][c.run], c.maxLevel) << c.last << " " << c.run;
    }
    // maxRun is indexed by last and level, maxLevel by last and run, and they must mirror each
    // other: intra run 14 allows level 1 at most, so the longest run for level 1 is 14.
    EXPECT_EQ(intra.maxRun[0][1], 14);
    EXPECT_EQ(intra.maxRun[1][1], 20);
    EXPECT_EQ(intra.maxRun[0][27], 0);
    EXPECT_EQ(inter.maxRun[0][1], 26);
    EXPECT_EQ(inter.maxRun[1][1], 40);
    EXPECT_EQ(inter.maxRun[0][2], 10);
}

TEST(CodeTablesTest, ScansArePermutationsAndTheAlternatesAreTransposed) {
    for (const auto* scan : {&kZigzagScan, &kAlternateHorizontalScan, &kAlternateVerticalScan}) {
        std::set<int> seen(scan->begin(), scan->end());
        // Given that no entry is negative, 64 distinct values with 63 as the largest are exactly
        // the positions 0 to 63.
        EXPECT_EQ(seen.size(), 64u);
        EXPECT_EQ(*seen.rbegin(), 63);
    }
    for (int i = 0; i < 64; ++i) {
        const int h = kAlternateHorizontalScan[i];
        // Swaps row and column: position 10 is row 1, column 2 and becomes 2 * 8 + 1 = 17.
        EXPECT_EQ(kAlternateVerticalScan[i], (h % 8) * 8 + h / 8) << i;
    }
    // Fixes the direction, which the permutation check cannot see: a transposed zigzag would have
    // 1 here.
    EXPECT_EQ(kZigzagScan[2], 8);
    EXPECT_EQ(kZigzagScan[63], 63);
}

TEST(CodeTablesTest, DcScalersByQuantiser) {
    // Constant 8 up to 4, then 2q up to 8, q + 8 up to 24 and 2q - 16 above: 6 gives 12, 20 gives
    // 28, 31 gives 46.
    const int luma[32] = {8,  8,  8,  8,  8,  10, 12, 14, 16, 17, 18, 19, 20, 21, 22, 23,
                          24, 25, 26, 27, 28, 29, 30, 31, 32, 34, 36, 38, 40, 42, 44, 46};
    // Constant 8 up to 4, then (q + 13) / 2 rounded down up to 24, and q - 6 above: 6 gives 9, 24
    // gives 18, 25 gives 19.
    const int chroma[32] = {8,  8,  8,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14,
                            14, 15, 15, 16, 16, 17, 17, 18, 18, 19, 20, 21, 22, 23, 24, 25};
    for (int q = 0; q < 32; ++q) {
        EXPECT_EQ(LumaDcScaler(q), luma[q]) << q;
        EXPECT_EQ(ChromaDcScaler(q), chroma[q]) << q;
    }
}

}  // namespace
}  // namespace pv::codec::mpeg4
