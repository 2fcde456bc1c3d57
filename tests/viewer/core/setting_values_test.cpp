/*
 * Checks the conversions between stored text and typed values. The parsers return an empty
 * optional for text they cannot use, which lets a caller tell a stored 0 from a malformed entry.
 * Blanks around a number are accepted, but trailing characters are not.
 */
#include "pv/viewer/core/setting_values.h"

#include <gtest/gtest.h>

namespace pv::viewer {
namespace {

TEST(SettingValues, WholeNumbersRoundAndRejectGarbage) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> expected;
    };
    // Halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4, while 2.51 is past the half
    // and gives 3. Hexadecimal and exponent forms are refused, as is a number too large for 64
    // bits.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {" -7 ", -7},
        {"+3", 3},
        {"\t12\t", 12},
        {"2.5", 2},
        {"3.5", 4},
        {"2.51", 3},
        {"-2.5", -2},
        {"0.49", 0},
        {".5", 0},
        {"7.", 7},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"12abc", std::nullopt},
        {"0x10", std::nullopt},
        {"1e3", std::nullopt},
        {"1 2", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseWhole(c.text), c.expected) << '"' << c.text << '"';
    }
}

TEST(SettingValues, NarrowTypesRejectOverflow) {
    EXPECT_EQ(ParseInt16("32767"), 32767);
    EXPECT_EQ(ParseInt16("-32768"), -32768);
    // One past the largest value gives no result; it neither wraps round nor is clamped.
    EXPECT_EQ(ParseInt16("32768"), std::nullopt);
    EXPECT_EQ(ParseInt32("2147483647"), 2147483647);
    EXPECT_EQ(ParseInt32("2147483648"), std::nullopt);
    // Counts are clamped instead, from 0 to the given limit, even when the number would not fit in
    // 32 bits.
    EXPECT_EQ(ParseCount("40", 16), 16);
    EXPECT_EQ(ParseCount("-3", 16), 0);
    EXPECT_EQ(ParseCount("99999999999", 16), 16);
    EXPECT_EQ(ParseCount("x", 16), std::nullopt);
}

TEST(SettingValues, BooleansFromWordsOrNumbers) {
    struct Case {
        const char* text;
        std::optional<bool> expected;
    };
    // The words match in any case, and a non-zero number is true, including -1 and 2.
    for (const Case& c :
         {Case{"True", true}, Case{"true", true}, Case{" TRUE ", true}, Case{"False", false},
          Case{"false", false}, Case{"0", false}, Case{"1", true}, Case{"-1", true},
          Case{"2", true}, Case{"yes", std::nullopt}, Case{"", std::nullopt}}) {
        EXPECT_EQ(ParseBool(c.text), c.expected) << c.text;
    }
    EXPECT_EQ(BoolText(true), "True");
    EXPECT_EQ(BoolText(false), "False");
    EXPECT_EQ(ParseBool(BoolText(true)), true);
    EXPECT_EQ(ParseBool(BoolText(false)), false);
}

TEST(SettingValues, SinglesAreDecimalNumbers) {
    EXPECT_EQ(ParseSingle("10"), 10.0f);
    EXPECT_EQ(ParseSingle(" 8.25 "), 8.25f);
    EXPECT_EQ(ParseSingle("-1.5"), -1.5f);
    EXPECT_EQ(ParseSingle("+2"), 2.0f);
    // Common number parsers accept these two words, so refusing them needs its own check.
    EXPECT_EQ(ParseSingle("nan"), std::nullopt);
    EXPECT_EQ(ParseSingle("inf"), std::nullopt);
    EXPECT_EQ(ParseSingle("9pt"), std::nullopt);
    EXPECT_EQ(ParseSingle(""), std::nullopt);
}

}  // namespace
}  // namespace pv::viewer
