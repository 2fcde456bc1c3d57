// The configuration block's index table: every index set and read back in
// its form, at its offset and width and nowhere else; the selectors; the
// checksum; the refused and inert indexes.
#include "imagecontrol/discovery/config_block.h"

#include <gtest/gtest.h>

#include <numeric>

#include "imagecontrol/discovery/udp_requests.h"

namespace pv::discovery {
namespace {

// How a field is stored and shown. Num16 reads back sign-extended and NumU16 zero-extended; Ip and
// MacText are raw bytes shown as dotted decimals; Hex is raw bytes shown as hex digits; Long140
// stores 140 bytes but shows 64.
enum Kind { Num16, NumU16, Num32, Txt, Ip, MacText, Hex, Long140 };

// One index of the table, with the place its bytes must land for the selectors returned by Picked.
struct Row {
    int32_t index;
    Kind kind;
    std::size_t offset;  // with selectors A = 3, B = 1, C = 1
    std::size_t width;
};

// The table as the host programs know it, with A = 3, B = 1, C = 1.
constexpr std::size_t kA = 428 + 22 * 3;
// With B = 1 this is 2116, and kA with A = 3 is 494. Entries chosen by A are 22 bytes long and
// those chosen by B 204 bytes, so a wrong selector lands well outside the expected field.
constexpr std::size_t kB = 1912 + 204 * 1;
// The selector indexes 17, 23 and 66, the inert 63 and the alias 65 are left out, because they do
// not fit the set-and-read-back pattern; tests further down cover them. Rows may share an offset,
// as 61 and 62 do, when they are two forms of one field.
const Row kRows[] = {
    {0, Num16, 2, 2},         {1, Num32, 40, 4},        {2, NumU16, 160, 2},
    {3, Num16, 182, 2},       {4, Num16, 376, 2},       {5, Num16, 378, 2},
    {6, Num16, 380, 2},       {7, Num16, 408, 2},       {8, Num16, 410, 2},
    {9, Num16, 412, 2},       {10, Num16, 414, 2},      {11, Num16, 416, 2},
    {12, Num16, 418, 2},      {13, Num16, 420, 2},      {14, Num16, 422, 2},
    {15, Num16, 424, 2},      {16, Num16, 426, 2},      {18, Num16, kA + 20, 2},
    {19, Num16, 1836, 2},     {20, Num16, 1902, 2},     {21, Num16, 1904, 2},
    {22, Num16, 1906, 2},     {24, Num16, kB, 2},       {25, Num16, kB + 194, 2},
    {26, Num16, kB + 196, 2}, {27, Num16, kB + 198, 2}, {28, Num16, kB + 202, 2},
    {29, Num16, 2320, 2},     {30, Num16, 2358, 2},     {31, Num16, 2360, 2},
    {32, Num16, 3318, 2},     {33, Num16, 3544, 2},     {34, Num16, 3546, 2},
    {35, Txt, 3320, 64},      {36, Txt, 3384, 64},      {37, Txt, 3448, 64},
    {38, Txt, 3512, 32},      {39, Txt, 3548, 64},      {40, Txt, 140, 12},
    {41, Txt, 152, 8},        {42, Txt, 44, 32},        {43, Ip, 162, 4},
    {44, Ip, 166, 4},         {45, Ip, 170, 4},         {46, Txt, 76, 64},
    {47, Ip, 174, 4},         {48, Ip, 178, 4},         {49, Txt, 184, 64},
    {50, Txt, 248, 32},       {51, Txt, 280, 64},       {52, Txt, 344, 32},
    {53, MacText, 382, 6},    {54, Txt, kA, 12},        {55, Txt, kA + 12, 8},
    {56, Txt, 1838, 64},      {57, Txt, kB + 2, 64},    {58, Txt, kB + 66, 64},
    {59, Txt, kB + 130, 64},  {60, Txt, 2322, 36},      {61, Txt, 2362, 14},
    {62, Hex, 2362, 14},      {64, Txt, 4, 36},         {67, Txt, 2380, 14},
    {68, Txt, 2394, 14},      {69, Txt, 2408, 14},      {70, Hex, 2380, 14},
    {71, Hex, 2394, 14},      {72, Hex, 2408, 14},      {73, Num32, 2376, 4},
    {74, Num16, 3866, 2},     {75, NumU16, 3872, 2},    {80, Ip, 388, 4},
    {81, Ip, 392, 4},         {82, NumU16, 2436, 2},    {83, Txt, 2438, 64},
    {84, Long140, 2502, 140},
};

// Neighbouring bytes always differ (3, 10, 17 and so on) and the pattern repeats only every 256
// bytes, so a stray write or a shifted copy is unlikely to go unnoticed as it could in a zeroed
// block.
ConfigBlock Patterned() {
    ConfigBlock block;
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    return block;
}

// The order is A, B, C. None is zero, so code that ignored a selector would write to the first
// entry and fail the offset checks.
ConfigSelectors Picked() {
    return {3, 1, 1};
}

// The offsets where two blocks differ.
std::vector<std::size_t> Changed(const ConfigBlock& a, const ConfigBlock& b) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            out.push_back(i);
        }
    }
    return out;
}

class IndexTable : public ::testing::TestWithParam<Row> {};

// Writes one field over a patterned block and reads it back in the form of its kind. Comparing the
// whole block with its earlier copy then proves that nothing outside the field moved.
TEST_P(IndexTable, SetThenGetChangesOnlyTheField) {
    const Row row = GetParam();
    const ConfigBlock before = Patterned();
    ConfigBlock block = before;
    ConfigSelectors selectors = Picked();
    const bool text = row.kind != Num16 && row.kind != NumU16 && row.kind != Num32;
    EXPECT_EQ(TakesConfigText(row.index), text);
    std::string expectedText;
    switch (row.kind) {
        case Num16:
            // The sum is 0x1A345, which does not fit in 16 bits. The low half 0xA345 is kept,
            // stored low byte first as 45 A3, and reads back negative, as -23739.
            ASSERT_EQ(SetConfigNumber(block, selectors, row.index, 0x12345 + 0x8000),
                      ConfigSetResult::Done);
            EXPECT_EQ(GetConfigNumber(block, selectors, row.index),
                      static_cast<int16_t>((0x12345 + 0x8000) & 0xFFFF));
            EXPECT_EQ(block[row.offset], 0x45);
            EXPECT_EQ(block[row.offset + 1], 0xA3);
            break;
        case NumU16:
            // Keeps the low half 0xFEDC, which must read back as 65244 and not as a negative
            // number.
            ASSERT_EQ(SetConfigNumber(block, selectors, row.index, 0x1FEDC), ConfigSetResult::Done);
            EXPECT_EQ(GetConfigNumber(block, selectors, row.index), 0xFEDC);
            EXPECT_EQ(block[row.offset], 0xDC);
            break;
        case Num32:
            ASSERT_EQ(SetConfigNumber(block, selectors, row.index, -0x76543211),
                      ConfigSetResult::Done);
            EXPECT_EQ(GetConfigNumber(block, selectors, row.index), -0x76543211);
            break;
        case Txt:
        case Long140: {
            // Five characters longer than the field, to force the cut: a 12-byte field is given 17
            // characters and must show 12.
            const std::string value(row.width + 5, 'q');
            ASSERT_EQ(SetConfigText(block, selectors, row.index, value), ConfigSetResult::Done);
            // As wide as the field: no terminator.
            const std::size_t shown = row.kind == Long140 ? 64 : row.width;
            expectedText = std::string(shown, 'q');
            EXPECT_EQ(GetConfigText(block, selectors, row.index), expectedText);
            // Written over the full-width text on purpose. The zero in the last byte shows that a
            // short value clears the rest of the field instead of leaving old characters behind.
            ASSERT_EQ(SetConfigText(block, selectors, row.index, "ab"), ConfigSetResult::Done);
            EXPECT_EQ(GetConfigText(block, selectors, row.index), "ab");
            EXPECT_EQ(block[row.offset + row.width - 1], 0);
            break;
        }
        case Ip:
            ASSERT_EQ(SetConfigText(block, selectors, row.index, "10.1.200.254"),
                      ConfigSetResult::Done);
            EXPECT_EQ(GetConfigText(block, selectors, row.index), "10.1.200.254");
            // The first part of the address goes into the first byte, whatever the byte order of
            // the machine.
            EXPECT_EQ(block[row.offset], 10);
            EXPECT_EQ(block[row.offset + 3], 254);
            break;
        case MacText:
            ASSERT_EQ(SetConfigText(block, selectors, row.index, "0.16.32.1.2.3"),
                      ConfigSetResult::Done);
            EXPECT_EQ(GetConfigText(block, selectors, row.index), "0.16.32.1.2.3");
            break;
        case Hex:
            // Six digits become the three bytes 41 A2 FF. Lower case is accepted, the reader
            // answers in upper case, and the bytes after the third are zeroed.
            ASSERT_EQ(SetConfigText(block, selectors, row.index, "41a2ff"), ConfigSetResult::Done);
            EXPECT_EQ(GetConfigText(block, selectors, row.index), "41A2FF");
            EXPECT_EQ(block[row.offset + 3], 0);
            EXPECT_EQ(block[row.offset + row.width - 1], 0);
            break;
    }
    if (text) {
        // Numeric indexes below 35 are skipped by this range; ConfigIndexes checks one of them,
        // index 10, against the text reader.
        EXPECT_EQ(GetConfigNumber(block, selectors, row.index), std::nullopt);
    } else if (row.index >= 35 && row.index <= 84) {
        EXPECT_EQ(GetConfigText(block, selectors, row.index), std::nullopt);
    }
    // This checks only where changes fall, not that there are any; the read-backs in the switch
    // show that the value was written.
    for (std::size_t at : Changed(before, block)) {
        EXPECT_GE(at, row.offset) << "index " << row.index;
        EXPECT_LT(at, row.offset + row.width) << "index " << row.index;
    }
}

// Names the instances Index0, Index1 and so on. gtest requires unique names, so an index may
// appear only once in kRows.
INSTANTIATE_TEST_SUITE_P(EveryIndex, IndexTable, ::testing::ValuesIn(kRows), [](const auto& info) {
    return "Index" + std::to_string(info.param.index);
});

TEST(ConfigSelectors, PickEntriesAndAreReadAndWrittenByIndex) {
    ConfigBlock block{};
    ConfigSelectors selectors;
    // Index 17 sets A, 23 sets B and 66 sets C. These calls change the selectors, and the later
    // calls pick their entries through them.
    EXPECT_EQ(SetConfigNumber(block, selectors, 17, 5), ConfigSetResult::Done);
    EXPECT_EQ(SetConfigNumber(block, selectors, 23, 1), ConfigSetResult::Done);
    EXPECT_EQ(SetConfigNumber(block, selectors, 66, 0), ConfigSetResult::Done);
    EXPECT_EQ(GetConfigNumber(block, selectors, 17), 5);
    EXPECT_EQ(GetConfigNumber(block, selectors, 23), 1);
    EXPECT_EQ(GetConfigNumber(block, selectors, 66), std::nullopt);  // set only
    EXPECT_EQ(SetConfigText(block, selectors, 54, "operator"), ConfigSetResult::Done);
    // Read through the user-table function as a cross-check: index 54 with A = 5 must be the name
    // of user 5, at 428 + 22 * 5 = 538.
    EXPECT_EQ(ReadConfigUser(block, 5).name, "operator");
    EXPECT_EQ(SetConfigNumber(block, selectors, 28, 77), ConfigSetResult::Done);
    // Index 28 depends on two selectors: entry B = 1 starts at 2116, and C = 0 picks the first of
    // two words at offset 200 in it, so the value lies at 2316. C = 1 would give 2318.
    EXPECT_EQ(base::ByteView(block).U16Le(1912 + 204 + 200), 77);
    // A selector outside its array picks nothing: nothing is read or written.
    const ConfigBlock before = block;
    // A accepts 0 to 63, so -1 and 64 are the nearest values outside. A set still answers Done,
    // and callers cannot tell from the result that nothing was stored.
    for (int16_t a : {int16_t{-1}, int16_t{64}, int16_t{32767}}) {
        selectors.A = a;
        EXPECT_EQ(GetConfigNumber(block, selectors, 18), std::nullopt);
        EXPECT_EQ(SetConfigText(block, selectors, 54, "x"), ConfigSetResult::Done);
        EXPECT_EQ(SetConfigNumber(block, selectors, 18, 1), ConfigSetResult::Done);
    }
    selectors.B = 2;
    EXPECT_EQ(SetConfigNumber(block, selectors, 24, 1), ConfigSetResult::Done);
    EXPECT_EQ(GetConfigText(block, selectors, 57), std::nullopt);
    // B goes back to a valid entry so that C alone is out of range in the next set.
    selectors.B = 0;
    selectors.C = 2;
    EXPECT_EQ(SetConfigNumber(block, selectors, 28, 1), ConfigSetResult::Done);
    EXPECT_EQ(block, before);
}

TEST(ConfigIndexes, RefusedInertAndSetOnly) {
    ConfigBlock block = Patterned();
    const ConfigBlock before = block;
    ConfigSelectors selectors;
    // 76 to 79 lie in the gap between the known indexes 75 and 80, and 85 is the first past the
    // end. Unknown indexes are Refused, unlike the inert ones below, which answer Done without
    // storing anything.
    for (int32_t index : {76, 77, 78, 79, 85, 1000}) {
        EXPECT_EQ(SetConfigNumber(block, selectors, index, 1), ConfigSetResult::Refused) << index;
        EXPECT_EQ(SetConfigText(block, selectors, index, "1"), ConfigSetResult::Refused) << index;
        EXPECT_EQ(GetConfigNumber(block, selectors, index), std::nullopt);
    }
    EXPECT_EQ(SetConfigText(block, selectors, 63, "x"), ConfigSetResult::Done);
    EXPECT_EQ(SetConfigNumber(block, selectors, 63, 1), ConfigSetResult::Done);
    EXPECT_EQ(SetConfigNumber(block, selectors, -4, 1), ConfigSetResult::Done);
    // Has to come before the writes to 65 and 61 below, which do change the block.
    EXPECT_EQ(block, before);
    // The numeric reader has nothing for a text index and the text reader
    // nothing below 35 or for a numeric index.
    EXPECT_EQ(GetConfigNumber(block, selectors, 35), std::nullopt);
    EXPECT_EQ(GetConfigText(block, selectors, 10), std::nullopt);
    EXPECT_EQ(GetConfigText(block, selectors, 74), std::nullopt);
    // 65 is a second name of 16's field, without a reader of its own.
    EXPECT_EQ(SetConfigNumber(block, selectors, 65, 4321), ConfigSetResult::Done);
    EXPECT_EQ(GetConfigNumber(block, selectors, 16), 4321);
    EXPECT_EQ(GetConfigNumber(block, selectors, 65), std::nullopt);
    // 61 and 62 are one field in two forms.
    EXPECT_EQ(SetConfigText(block, selectors, 61, "ABC"), ConfigSetResult::Done);
    EXPECT_EQ(GetConfigText(block, selectors, 62), "414243");
}

TEST(ConfigTexts, AddressMacAndKeyConversions) {
    ConfigBlock block{};
    ConfigSelectors selectors;
    // A MAC part above 255 keeps the parts before it and answers Partial.
    EXPECT_EQ(SetConfigText(block, selectors, 53, "0.16.300.1.2.3"), ConfigSetResult::Partial);
    EXPECT_EQ(block[382], 0);
    EXPECT_EQ(block[383], 16);
    // The block began zeroed, so this shows that 300 was not stored cut down to its low byte,
    // which would be 44.
    EXPECT_EQ(block[384], 0);
    // Fills all six bytes first, so the zeros read after the empty text can only come from
    // clearing.
    EXPECT_EQ(SetConfigText(block, selectors, 53, "9.9.9.9.9.9"), ConfigSetResult::Done);
    EXPECT_EQ(SetConfigText(block, selectors, 53, ""), ConfigSetResult::Done);
    EXPECT_EQ(GetConfigText(block, selectors, 53), "0.0.0.0.0.0");
    // An address that is no address leaves the field; an empty one clears it.
    EXPECT_EQ(SetConfigText(block, selectors, 43, "192.168.1.20"), ConfigSetResult::Done);
    // Answers Done although nothing is stored, so Done does not prove that an address was
    // accepted. A bad MAC differs: it answers Partial and has already overwritten part of its
    // field.
    EXPECT_EQ(SetConfigText(block, selectors, 43, "192.168.1.256"), ConfigSetResult::Done);
    EXPECT_EQ(GetConfigText(block, selectors, 43), "192.168.1.20");
    EXPECT_EQ(SetConfigText(block, selectors, 43, ""), ConfigSetResult::Done);
    EXPECT_EQ(GetConfigText(block, selectors, 43), "0.0.0.0");
    // Key texts: cut to 28 digits (14 bytes), a lone last digit dropped, a
    // pair that is not hex ends the key.
    EXPECT_EQ(SetConfigText(block, selectors, 62, std::string(40, '7')), ConfigSetResult::Done);
    EXPECT_EQ(GetConfigText(block, selectors, 62), std::string(28, '7'));
    // Offset 2376 is where the number of index 73 begins, so an overlong key would corrupt it.
    EXPECT_EQ(block[2362 + 14], 0);  // the field after the key is untouched
    // The pair 0a is stored as one byte and the lone 1 is dropped. The text also replaces the
    // fourteen 0x77 bytes from before, none of which may show.
    EXPECT_EQ(SetConfigText(block, selectors, 62, "0a1"), ConfigSetResult::Done);
    EXPECT_EQ(GetConfigText(block, selectors, 62), "0A");
    // Reading stops at zz for good; the valid 42 behind it is not picked up.
    EXPECT_EQ(SetConfigText(block, selectors, 62, "41zz42"), ConfigSetResult::Done);
    EXPECT_EQ(GetConfigText(block, selectors, 62), "41");
    // The long field: a set clears all 140 bytes; the text shows 64.
    EXPECT_EQ(SetConfigText(block, selectors, 84, std::string(200, 'z')), ConfigSetResult::Done);
    // Bytes 2502 to 2641 belong to the field. Its last byte is filled, so the stored text has no
    // terminator, and the byte after it stays zero although 200 characters were given.
    EXPECT_EQ(block[2502 + 139], 'z');
    EXPECT_EQ(block[2502 + 140], 0);
    EXPECT_EQ(GetConfigText(block, selectors, 84)->size(), 64u);
}

TEST(ConfigChecksum, SealedImageWordsSumTo55AA) {
    // The blocks are taken by copy because sealing modifies them. An empty and a filled block are
    // both used, so the sum cannot be right for one kind of content only.
    for (ConfigBlock block : {ConfigBlock{}, Patterned()}) {
        SealConfigBlock(block);
        EXPECT_EQ(WordSum16(ConfigImage(block)), 0x55AA);
        const ConfigSelectors selectors;
        // Index 0 reads the word after the checksum.
        EXPECT_EQ(GetConfigNumber(block, selectors, 0),
                  static_cast<int16_t>(base::ByteView(block).U16Le(2)));
    }
    EXPECT_EQ(ConfigImage(Patterned()).size(), 8192u);
}

TEST(ConfigBlockFrom, NeedsTheWholeBlock) {
    // One byte short of a block, which must be rejected rather than padded.
    std::vector<uint8_t> bytes(kConfigBlockSize - 1, 1);
    EXPECT_EQ(ConfigBlockFrom(bytes), std::nullopt);
    bytes.push_back(2);
    bytes.push_back(3);
    // Now one byte too long. The last byte of the result is 2, so the extra 3 is ignored and
    // longer input is accepted.
    const std::optional<ConfigBlock> block = ConfigBlockFrom(bytes);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->back(), 2);
}

TEST(ConfigUsers, TableWritesEntriesAndClearsTheRest) {
    // Starts from the pattern so that every slot holds leftover bytes, and the empty names below
    // must come from the write.
    ConfigBlock block = Patterned();
    const std::vector<ConfigUser> users = {{"a-very-long-name", "longpassword", 3},
                                           {"guest", "", -1}};
    WriteConfigUsers(block, users);
    // The 16-character name is cut to its 12 bytes and the password to 8, neither with a
    // terminator. The privilege is a signed 16-bit number, so the -1 of the second user comes back
    // as -1.
    EXPECT_EQ(ReadConfigUser(block, 0).name, "a-very-long-");
    EXPECT_EQ(ReadConfigUser(block, 0).password, "longpass");
    EXPECT_EQ(ReadConfigUser(block, 0).privilege, 3);
    EXPECT_EQ(ReadConfigUser(block, 1).name, "guest");
    EXPECT_EQ(ReadConfigUser(block, 1).privilege, -1);
    for (std::size_t slot = 2; slot < kUserSlots; ++slot) {
        EXPECT_EQ(ReadConfigUser(block, slot).name, "") << slot;
    }
    // This is the first password byte of the last slot, 63, at offset 1826. It keeps its old
    // value: an unused slot is marked by its empty name, and clearing does not wipe this byte.
    EXPECT_EQ(block[428 + 22 * 63 + 12], Patterned()[428 + 22 * 63 + 12]);
}

}  // namespace
}  // namespace pv::discovery
