// The whole-text checks with which the viewer and the wizard refuse operator input before
// anything is sent to a camera, with the patterns exactly as the programs use them.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pv/common/regex_engine.h"
#include "pv/common/text_helpers.h"
#include "regex_test_support.h"

namespace pv::common {
namespace {

using testing::Show;

// One input and whether the pattern must match it from the first character to the last; a match on
// a part of the text counts as a refusal.
struct Check {
    std::u16string text;
    bool accepted;
};

// Runs each text through RegexFullMatch and names both text and pattern in the trace, since the
// tables share this one assertion and its line alone would not identify the row.
void ExpectChecks(std::u16string_view pattern, const std::vector<Check>& checks) {
    for (const Check& c : checks) {
        SCOPED_TRACE("'" + Show(c.text) + "' against '" + Show(std::u16string(pattern)) + "'");
        EXPECT_EQ(RegexFullMatch(c.text, pattern), c.accepted);
    }
}

TEST(ValidationPatternsTest, PatternsAsTheProgramsWriteThem) {
    EXPECT_EQ(kPortPattern, u"\\d*");
    EXPECT_EQ(kIpAddressPattern,
              u"([1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}|^$)");
    // Guards against a lost or doubled character: four number parts of 16 characters, three
    // escaped dots of 2, and 5 for the parentheses and "|^$" give 64 + 6 + 5 = 75.
    EXPECT_EQ(kIpAddressPattern.size(), 75u);
    EXPECT_EQ(kAlphanumericPattern, u"([A-Za-z0-9]+|^$)");
    EXPECT_EQ(kSingleBytePattern, u"[\\x00-\\xff]*");
    EXPECT_EQ(kHexKeyPattern, u"([A-Fa-f0-9]+|^$)");
}

TEST(ValidationPatternsTest, PortDigitsOnly) {
    // The star lets empty text through, and nothing limits the value, so a number above 65535
    // would pass as well. In "80a" the match ends after two of three characters, hence the
    // refusal.
    ExpectChecks(kPortPattern, {{u"", true},
                                {u"8080", true},
                                {u"65535", true},
                                {u"80a", false},
                                {u"a80", false},  // the leftmost match is the empty text
                                {u" 80", false},
                                {u"-1", false},
                                {u"\u0663", false}});  // an Arabic-Indic digit is no digit here
}

TEST(ValidationPatternsTest, IpAddressShape) {
    ExpectChecks(kIpAddressPattern, {{u"192.168.1.10", true},
                                     {u"", true},
                                     {u"0.0.0.0", true},
                                     {u"299.1.1.1", true},  // the shape only; ranges come later
                                     {u"256.1.1.1", true},
                                     {u"192.168.1.256", true},
                                     {u"192.168.1", false},
                                     {u"192.168.1.1.1", false},
                                     {u"999.1.1.1", false},
                                     {u"300.1.1.1", false},
                                     {u"002.1.1.1", false},
                                     {u"1.2.3.456", false},
                                     {u" 1.2.3.4", false},
                                     {u"1.2.3.4 ", false},
                                     {u"1,2.3.4", false},
                                     {u"a.b.c.d", false}});
}

TEST(ValidationPatternsTest, AddressBoxesPairThePatternWithTheRangeCheck) {
    // A box is valid when the pattern accepts it whole and every part is 0 to 255; the empty
    // text passes the pattern but never the range check.
    auto valid = [](const std::u16string& text) {
        return RegexFullMatch(text, kIpAddressPattern) && CheckIPFormat(text);
    };
    EXPECT_TRUE(valid(u"192.168.1.10"));
    EXPECT_TRUE(valid(u"255.255.255.0"));
    EXPECT_FALSE(valid(u""));
    EXPECT_FALSE(valid(u"192.168.1.256"));
    EXPECT_FALSE(valid(u"256.1.1.1"));
    EXPECT_FALSE(valid(u"299.1.1.1"));
    EXPECT_FALSE(valid(u"300.1.1.1"));
    EXPECT_FALSE(valid(u"1.2.3"));
    EXPECT_FALSE(valid(u"1.2.3.4.5"));
    EXPECT_FALSE(valid(u"002.1.1.1"));
}

TEST(ValidationPatternsTest, WizardAccountTexts) {
    // The classes list ASCII ranges only, so accented letters are refused. Empty text passes
    // through the "^$" alternative, which means this check can't enforce a required entry.
    ExpectChecks(kAlphanumericPattern, {{u"", true},
                                        {u"admin", true},
                                        {u"Admin2024", true},
                                        {u"ad min", false},
                                        {u"admin!", false},
                                        {u"_admin", false},
                                        {u"\u00e9t\u00e9", false}});
}

TEST(ValidationPatternsTest, WizardWirelessTexts) {
    // The limit applies to the UTF-16 value, not to an ANSI byte: U+00FF passes and U+0100 fails,
    // and so does the euro sign, U+20AC, although Windows-1252 stores it in one byte.
    ExpectChecks(kSingleBytePattern, {{u"", true},
                                      {u"HomeNet 5G", true},
                                      {u"caf\u00e9\u00ff", true},
                                      {std::u16string(u"a\0b\x7f", 4), true},
                                      {std::u16string(32, u'x'), true},
                                      {u"\u0100", false},
                                      {u"net\u20ac", false},
                                      {u"\u4e2d", false}});
    // Only the digits are checked, not how many there are: 10 and 26 both pass, and so does empty
    // text. A "0x" prefix fails on its "x".
    ExpectChecks(kHexKeyPattern, {{u"", true},
                                  {u"0123456789", true},
                                  {u"abcdefABCDEF0123456789abcd", true},
                                  {u"12345G7890", false},
                                  {u"12 34", false},
                                  {u"0x12", false}});
    // A pre-shared key of 64 characters stays well inside the nesting limit.
    EXPECT_TRUE(RegexFullMatch(std::u16string(64, u'a'), kSingleBytePattern));
    // Together with the line above, this runs 64 repetitions through both "*" and "+".
    EXPECT_TRUE(RegexFullMatch(std::u16string(64, u'f'), kHexKeyPattern));
}

}  // namespace
}  // namespace pv::common
