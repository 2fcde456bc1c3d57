/*
 * Pins down how the byte and hex helpers treat input that is too short or malformed. ByteView
 * reads at given offsets and fills missing bytes with zero, while ByteReader moves a position
 * forward, so its checks depend on their order. The Put functions leave the buffer alone when a
 * field does not fit, the Append functions grow theirs, and the hex parsers return no value for
 * bad text.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pv/base/byte_reader.h"
#include "pv/base/byte_writer.h"
#include "pv/base/hex.h"

namespace pv::base {
namespace {

TEST(ByteView, ReadsBothByteOrdersAndZerosBeyondTheEnd) {
    const std::vector<uint8_t> bytes = {0x01, 0x02, 0x03, 0x04, 'a', 'b', 0, 'c'};
    const ByteView view(bytes);
    EXPECT_EQ(view.U16Le(0), 0x0201);
    EXPECT_EQ(view.U16Be(0), 0x0102);
    EXPECT_EQ(view.U32Le(0), 0x04030201u);
    EXPECT_EQ(view.U32Be(0), 0x01020304u);
    // A field that reaches past the end reads its missing bytes as zero.
    EXPECT_EQ(view.U16Le(7), 'c');
    // Bytes 6 and 7 are 00 63; the two missing ones count as 00.
    EXPECT_EQ(view.U32Be(6), 0x00630000u);
    EXPECT_EQ(view.U32Le(100), 0u);
    // A text stops at its NUL, its field's end or the end of the bytes.
    EXPECT_EQ(view.Text(4, 4), "ab");
    EXPECT_EQ(view.Text(4, 1), "a");
    EXPECT_EQ(view.Text(7, 10), "c");
    EXPECT_EQ(view.Slice(6, 10).size(), 2u);
    EXPECT_TRUE(view.Holds(4, 4));
    // Offset 5 plus 4 bytes would need 9 of the 8; offset 9 fails even for no bytes because it
    // lies past the end.
    EXPECT_FALSE(view.Holds(5, 4));
    EXPECT_FALSE(view.Holds(9, 0));
}

TEST(ByteReader, OverflowIsStickyAndYieldsNothing) {
    ByteReader r("abc");
    EXPECT_EQ(r.takeText(2), "ab");
    // One byte is left, but asking for five yields nothing rather than the short rest.
    EXPECT_EQ(r.takeText(5), "");
    EXPECT_TRUE(r.overflow());
    EXPECT_EQ(r.takeText(1), "");
    EXPECT_EQ(r.restText(), "");
    EXPECT_EQ(r.U16Le(), 0);
    EXPECT_FALSE(r.find("c"));
    EXPECT_FALSE(r.takeUntil("c"));
}

TEST(ByteReader, NumbersTextsAndSeparators) {
    const std::vector<uint8_t> bytes = {0x34, 0x12, 0x12, 0x34, 'K',  'e',
                                        'y',  ':',  ' ',  'v',  '\r', '\n'};
    ByteReader r(bytes);
    EXPECT_EQ(r.U16Le(), 0x1234);
    EXPECT_EQ(r.U16Be(), 0x1234);
    // The result counts from the current position, so 0 means byte 4, the K.
    EXPECT_EQ(r.findIgnoringCase("KEY"), 0u);
    // takeUntil also consumes the separator, so the next call starts at the v.
    EXPECT_EQ(r.takeUntil(": "), "Key");
    EXPECT_EQ(r.takeUntil("\r\n"), "v");
    EXPECT_TRUE(r.atEnd());
    EXPECT_FALSE(r.overflow());
    // takeUpTo never overflows; seek stays within the bytes.
    ByteReader s(bytes);
    EXPECT_EQ(s.takeUpTo(100).size(), bytes.size());
    s.seek(2);
    EXPECT_EQ(s.U32Be(), 0x12344B65u);
    s.seek(SIZE_MAX);
    EXPECT_TRUE(s.atEnd());
    EXPECT_FALSE(s.overflow());
    // The argument counts from the start of the bytes, not from the position: 12 - 10 = 2.
    EXPECT_EQ(s.from(10).size(), 2u);
    EXPECT_TRUE(s.from(12).empty());
}

TEST(ByteWriter, PutsFieldsOnlyWhereTheyFitAndAppendsBothOrders) {
    std::array<uint8_t, 6> out{};
    PutU16Le(out, 0, 0x0201);
    PutU32Be(out, 2, 0x03040506);
    EXPECT_EQ(out, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
    // A field that would pass the end is not written at all.
    PutU32Le(out, 4, 0xFFFFFFFF);
    PutU16Be(out, 5, 0xFFFF);
    PutText(out, 4, "xyz");
    EXPECT_EQ(out, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
    // A text field always keeps a NUL inside it.
    PutTextField(out, 0, 4, "abcdef");
    EXPECT_EQ(ByteView(out).Text(0, 4), "abc");
    EXPECT_EQ(out[3], 0);

    std::vector<uint8_t> appended;
    AppendU16Le(appended, 0x0201);
    AppendU16Be(appended, 0x0304);
    AppendU32Le(appended, 0x08070605);
    AppendU32Be(appended, 0x090A0B0C);
    AppendText(appended, "ok");
    EXPECT_EQ(appended, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 'o', 'k'}));
    const std::array<uint8_t, 4> record = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ((FieldU32Le<0>(record)), 0x12345678u);
    EXPECT_EQ((FieldU16Le<2>(record)), 0x1234);
}

TEST(Hex, DigitsOfAnyCaseAndTextsBothWays) {
    struct Case {
        char32_t c;
        int value;
    };
    for (const Case& c : {Case{U'0', 0}, Case{U'9', 9}, Case{U'a', 10}, Case{U'F', 15},
                          Case{U'g', -1}, Case{U' ', -1}, Case{U'\x660', -1}}) {
        EXPECT_EQ(HexDigitValue(c.c), c.value) << static_cast<uint32_t>(c.c);
    }
    // The explicit length keeps the leading NUL from ending the text at once.
    EXPECT_EQ(ToHex(std::string("\x00\x7f\xff", 3)), "007fff");
    EXPECT_EQ(FromHex("007fFF"), std::string("\x00\x7f\xff", 3));
    EXPECT_FALSE(FromHex("abc"));
    EXPECT_FALSE(FromHex("zz"));
    EXPECT_EQ(FromHex(""), "");
    EXPECT_EQ(ToHex("\xab", HexCase::kUpper), "AB");
    // Only the low four bits count: 0x1c gives C.
    EXPECT_EQ(HexDigit(0x1c, HexCase::kUpper), 'C');
    struct Word {
        std::string text;
        std::optional<uint32_t> value;
    };
    // One to eight digits are read with the leading digit highest and no byte swap; a ninth digit,
    // a space or a 0x prefix gives no value.
    for (const Word& w : {Word{"0100007F", 0x0100007Fu}, Word{"ffffffff", 0xFFFFFFFFu},
                          Word{"3", 3u}, Word{"", std::nullopt}, Word{"123456789", std::nullopt},
                          Word{"12 4", std::nullopt}, Word{"0x12", std::nullopt}}) {
        EXPECT_EQ(ParseHexWord(w.text), w.value) << w.text;
    }
}

}  // namespace
}  // namespace pv::base
