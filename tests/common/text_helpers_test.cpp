/*
 * Pins the exact output of the text helpers for URL encoding, numeric character references, MAC
 * and IP texts, hex digits, file names and leading numbers. Tables pair an input with its expected
 * result, and a trace or message names the failing row. Show renders UTF-16 as UTF-8 with control
 * codes as \xNN, so failures stay readable. Where a helper throws, the tests that catch
 * HelperError compare its number, since different failures share that one type. The tests share no
 * state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pv/common/ansi_code_page.h"
#include "pv/common/helper_error.h"
#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"
#include "regex_test_support.h"

namespace pv::common {
namespace {

using testing::Show;

TEST(UrlEncodeTest, EncodesByAnsiCode) {
    struct Case {
        std::u16string text;
        std::u16string encoded;
    };
    // The escapes hold ANSI byte codes, not Unicode values: U+20AC is byte 0x80 in Windows-1252
    // and gives %80. Line ends are normalised on the way, so a lone LF becomes %0D%0A just like CR
    // LF, while a lone CR is dropped.
    const std::vector<Case> cases = {
        {u"", u""},
        {u"a b+c/d", u"a+b%2Bc%2Fd"},
        {u"x\r\ny", u"x%0D%0Ay"},
        {u"x\ny", u"x%0D%0Ay"},
        {u"x\ry", u"xy"},
        {u"~`", u"%7E%60"},
        {u"AZaz09*-._@", u"AZaz09*-._@"},
        {u"!\"#$%&'()", u"%21%22%23%24%25%26%27%28%29"},
        {u",:;<=>?", u"%2C%3A%3B%3C%3D%3E%3F"},
        {u"[\\]^{|}", u"%5B%5C%5D%5E%7B%7C%7D"},
        {std::u16string(u"\0\x01\t\x0b\x1f", 5), u"%00%01%09%0B%1F"},
        {u"\x7f\u20ac", u"%7F%80"},                      // codes 127 and 128
        {u"\u201a\u00a0", u"%3F%3F"},                    // codes 130 and 160
        {u"\u00a1\u00e9\u00ff", u"\u00a1\u00e9\u00ff"},  // 161 to 255 stay
        {u"\u4e2d", u"%3F"},                             // not in Windows-1252
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.text));
        EXPECT_EQ(Show(UrlEncode(c.text)), Show(c.encoded));
    }
}

TEST(UrlEncodeTest, DoubleByteCharactersInADoubleByteCodePage) {
    const auto gbk = AnsiCodePage::Open("GBK");
    // Ends the test when the page can't be opened, because the checks below dereference the
    // pointer.
    ASSERT_NE(gbk, nullptr);
    // U+62A5 is the bytes B1 A8 in GBK.
    EXPECT_EQ(gbk->Asc(u'\u62a5'), static_cast<std::int16_t>(0xB1A8 - 0x10000));
    EXPECT_EQ(Show(UrlEncode(u"a\u62a5 b", *gbk)), "a%B1%A8+b");
    // 0xB1A8 is 45480, which as a signed 16-bit code is 45480 - 65536 = -20056. The negative code
    // splits into two escapes, high byte first.
    EXPECT_EQ(Show(EncodeDbcsChar(static_cast<std::int16_t>(0xB1A8 - 0x10000))), "%B1%A8");
    EXPECT_EQ(EncodeDbcsChar(0x41), u"A");
    EXPECT_EQ(EncodeDbcsChar(0xE9), u"\u00e9");
    // 256 is one past the single-byte codes and not negative like the double-byte code above, so
    // it is refused.
    EXPECT_THROW(EncodeDbcsChar(256), HelperError);
    EXPECT_EQ(AnsiCodePage::Open("no-such-code-page"), nullptr);
}

TEST(UrlEncodeTest, LengthLimit) {
    // A letter encodes to itself, so the size stays 32766. One character more reaches 32767, the
    // largest signed 16-bit value, and must raise the overflow error even though nothing needs
    // escaping.
    EXPECT_EQ(UrlEncode(std::u16string(32766, u'a')).size(), 32766u);
    try {
        UrlEncode(std::u16string(32767, u'a'));
        FAIL() << "a text of 32767 characters must overflow";
    } catch (const HelperError& e) {
        EXPECT_EQ(e.number(), kErrOverflow);
    }
}

TEST(DecodeCharRefsTest, DecodesFourAndFiveCharacterReferences) {
    struct Case {
        std::u16string text;
        std::u16string decoded;
    };
    // A reference decodes only with four or five characters between "&#" and ";", which is why the
    // short "&#65;" stays as it is while "&#0065;" gives "A". The count includes blanks, signs and
    // letters: "&# 6 5;" has four and reads as 65.
    const std::vector<Case> cases = {
        {u"", u""},
        {u"&#20013;&#25991;", u"\u4e2d\u6587"},
        {u"&#65;BCD", u"&#65;BCD"},
        {u"A&#1234", u"A&#1234"},
        {u"ab&#99;", u"ab&#99;"},
        {u"Cam &#0065;&#00066; x", u"Cam AB x"},
        {u"&#65;BC&#0067;", u"&#65;BC\u0043"},
        {u"&#12a4;", u"\u000c"},   // reading stops at the letter
        {u"&# 6 5;", u"A"},        // blanks are skipped
        {u"&#-001;", u"\uffff"},   // negative counts back from 65536
        {u"&#abc;x", u"&#abc;x"},  // three characters: not a reference
        {u"a;b&#0065;", u"a;bA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.text));
        EXPECT_EQ(Show(DecodeCharRefs(c.text)), Show(c.decoded));
    }
}

TEST(DecodeCharRefsTest, NeverProducesNulOrBrokenUtf16) {
    // Names decoded here go into folder names and settings files: a reference to 0 or to a
    // surrogate gives the replacement character, one beyond U+FFFF a proper surrogate pair.
    struct Case {
        std::u16string text;
        std::u16string decoded;
    };
    // The rows sit on both sides of each limit: 55295 and 57344 pass, 55296 and 57343 are
    // surrogates and are replaced. 99999 lies 34463 above 65536, which splits into the pair D821
    // DE9F.
    const std::vector<Case> cases = {
        {u"a&#0000;b", u"a\ufffdb"},  {u"&#-0000;", u"\ufffd"},
        {u"&#55296;", u"\ufffd"},  // U+D800
        {u"&#57343;", u"\ufffd"},  // U+DFFF
        {u"&#-9999;", u"\ufffd"},  // 65536 - 9999 = U+D8F1
        {u"&#65536;", u"\U00010000"}, {u"&#99999;", u"\U0001869F"},
        {u"&#55295;", u"\ud7ff"},     {u"&#57344;", u"\ue000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Show(c.text));
        const std::u16string decoded = DecodeCharRefs(c.text);
        // Compared as raw UTF-16, because Show converts one code unit at a time and would take a
        // surrogate pair apart.
        EXPECT_EQ(decoded, c.decoded);
        EXPECT_EQ(decoded.find(u'\0'), std::u16string::npos);
        // A lone surrogate has no valid UTF-8 form, so getting the same text back from the round
        // trip shows that the pairs are whole.
        EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(decoded)), decoded) << "not well-formed UTF-16";
    }
}

TEST(FormatMacAddressTest, FormatsSixDecimalFields) {
    EXPECT_EQ(FormatMacAddress(u"0.17.34.51.68.255"), u"00 11 22 33 44 FF");
    EXPECT_EQ(FormatMacAddress(u"0.0.0.0.0.0"), u"00 00 00 00 00 00");
    EXPECT_EQ(FormatMacAddress(u"0.14.166.27.44.61"), u"00 0E A6 1B 2C 3D");
    // Two digits is a minimum width, not a limit: 256 is neither refused nor cut to a byte and
    // comes out as "100".
    EXPECT_EQ(FormatMacAddress(u"256.1.2.3.4.5"), u"100 01 02 03 04 05");
    // Fields after the sixth are not parsed, so the letters here raise no error.
    EXPECT_EQ(FormatMacAddress(u"1.2.3.4.5.6.x.y"), u"01 02 03 04 05 06");
    struct Bad {
        std::u16string text;
        std::int32_t number;
    };
    // The error number tells a missing field from a bad one: "1.2.3.4.5" has no sixth field, while
    // "1.2..4.5.6" has six with an empty third. The last row has a well-formed number that is too
    // large.
    for (const Bad& bad : std::vector<Bad>{{u"1.2.3.4.5", kErrSubscriptOutOfRange},
                                           {u"", kErrSubscriptOutOfRange},
                                           {u"1.2..4.5.6", kErrTypeMismatch},
                                           {u"1.2.x.4.5.6", kErrTypeMismatch},
                                           {u"1.2.3.4.5.99999999999", kErrOverflow}}) {
        SCOPED_TRACE(Show(bad.text));
        try {
            FormatMacAddress(bad.text);
            // Records the failure without leaving the function, so the remaining rows still run.
            ADD_FAILURE() << "no error";
        } catch (const HelperError& e) {
            EXPECT_EQ(e.number(), bad.number);
        }
    }
}

TEST(HexDigitValueTest, ValueOfOneDigitAndUpperCasesTheText) {
    struct Case {
        std::u16string text;
        std::int16_t value;
        std::u16string after;
    };
    // A result of 0 is ambiguous: it stands for the digit "0" but also for "g", for empty text and
    // for more than one character. The text is upper-cased even when it holds no valid digit.
    for (const Case& c : std::vector<Case>{{u"b", 11, u"B"},
                                           {u"F", 15, u"F"},
                                           {u"9", 9, u"9"},
                                           {u"0", 0, u"0"},
                                           {u"g", 0, u"G"},
                                           {u"", 0, u""},
                                           {u"ab", 0, u"AB"}}) {
        // The helper writes to its argument, so it gets a copy and the table row stays intact for
        // the message.
        std::u16string text = c.text;
        EXPECT_EQ(HexDigitValue(text), c.value) << Show(c.text);
        EXPECT_EQ(text, c.after);
    }
}

TEST(StripFileNameCharsTest, RemovesCharactersNamesMayNotHold) {
    EXPECT_EQ(StripFileNameChars(u"Cam:1/Front?"), u"Cam1Front");
    EXPECT_EQ(StripFileNameChars(u"a\\b/c:d*e?f\"g<h>i|j"), u"abcdefghij");
    EXPECT_EQ(StripFileNameChars(u"Hall \u00e9 #2 (east)"), u"Hall \u00e9 #2 (east)");
    // The explicit length keeps the embedded NUL; built from the bare literal, the text would end
    // after "a" and the removal would go untested.
    EXPECT_EQ(StripFileNameChars(std::u16string(u"a\0b", 3)), u"ab");
    const std::u16string original = u"x/y";
    EXPECT_EQ(StripFileNameChars(original), u"xy");
    EXPECT_EQ(original, u"x/y");
}

TEST(CheckIPFormatTest, EveryPartInByteRange) {
    struct Case {
        std::u16string text;
        bool ok;
    };
    // Only the range of the parts is judged, not their number. Empty text as a whole fails,
    // although an empty part between dots passes.
    for (const Case& c : std::vector<Case>{{u"192.168.1.10", true},
                                           {u"0.0.0.0", true},
                                           {u"255.255.255.255", true},
                                           {u"192.168.1.256", false},
                                           {u"299.1.1.1", false},
                                           {u"", false},
                                           {u"1..2.3", true},  // an empty part counts as 0
                                           {u"10", true},      // parts are not counted
                                           {u"-1.2.3.4", false}}) {
        EXPECT_EQ(CheckIPFormat(c.text), c.ok) << Show(c.text);
    }
}

TEST(ValTest, ReadsTheNumberAtTheFront) {
    struct Case {
        std::u16string text;
        double value;
    };
    // Reading stops at the first character that can't continue the number, and text without a
    // leading number gives 0 instead of an error. A caller therefore can't tell "ERROR" from a
    // real zero.
    for (const Case& c : std::vector<Case>{{u"1", 1},
                                           {u" 1", 1},
                                           {u"01", 1},
                                           {u"1x", 1},
                                           {u"1 2", 12},  // blanks are skipped anywhere
                                           {u"-3", -3},
                                           {u"2.5", 2.5},
                                           {u"", 0},
                                           {u"ERROR", 0},
                                           {u"x1", 0}}) {
        // Exact comparison of doubles works here because the expected values, 2.5 included, have
        // exact binary forms.
        EXPECT_EQ(Val(c.text), c.value) << Show(c.text);
    }
}

}  // namespace
}  // namespace pv::common
