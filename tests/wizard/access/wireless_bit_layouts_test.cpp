// The configuration words of the block families read as the wizard's pages
// need them: the WEP flag word (sign-extended as the control hands it over),
// the key lengths, the WPA flags and the address mode word.
#include <gtest/gtest.h>

#include "wizard/access/wireless_bit_layouts.h"

namespace pv::wizard {
namespace {

TEST(WepFlagWordTest, FieldsOfTheWord) {
    struct Case {
        std::uint16_t word;
        int key1Length;
        bool hexKeys;
        int defaultKey;
        bool wepOn;
    };
    const Case cases[] = {
        {0x0000, 0, false, 0, false}, {0x000D, 13, false, 0, false},
        {0x0105, 5, true, 0, false},  {0x0200, 0, false, 1, false},
        {0x0400, 0, false, 2, false}, {0x0600, 0, false, 3, false},
        {0x800D, 13, false, 0, true}, {0xFFFF, 255, true, 3, true},
        {0x790D, 13, true, 0, false},  // bits 11 to 14 and 4 to 7 do not leak
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const WepFlagWord flags{static_cast<std::int16_t>(c.word)};
        EXPECT_EQ(flags.Key1Length(), c.key1Length);
        EXPECT_EQ(flags.HexKeys(), c.hexKeys);
        EXPECT_EQ(flags.DefaultKey(), c.defaultKey);
        EXPECT_EQ(flags.WepOn(), c.wepOn);
    }
}

TEST(KeyLengthsTest, KeysTwoToFourAndTheNewerPagesKeySize) {
    struct Case {
        std::int16_t wepFlags;
        std::int32_t keyLengths;
        std::array<int, 4> lengths;
        int keySize;
    };
    const Case cases[] = {
        {13, 0x0D050D, {13, 13, 5, 13}, 0},
        {0, 0, {0, 0, 0, 0}, 0},
        {13, 0, {13, 0, 0, 0}, 1},
        {0, 0x0D0000, {0, 0, 0, 13}, 1},
        {5, 0x0D0D0D, {5, 13, 13, 13}, 0},
        {13, static_cast<std::int32_t>(0xFF0D0D0D), {13, 13, 13, 13}, 1},  // byte 3 ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyLengths);
        const std::array<int, 4> lengths = FourKeyLengths(WepFlagWord{c.wepFlags}, c.keyLengths);
        EXPECT_EQ(lengths, c.lengths);
        EXPECT_EQ(NewerPagesKeySize(lengths), c.keySize);
    }
}

TEST(FlagWordsTest, WpaFlagsAndAddressMode) {
    EXPECT_TRUE(WpaFlagWord{1}.WepInUse());
    EXPECT_FALSE(WpaFlagWord{1}.PreSharedKeyInUse());
    EXPECT_TRUE(WpaFlagWord{2}.PreSharedKeyInUse());
    EXPECT_FALSE(WpaFlagWord{2}.WepInUse());

    struct Case {
        std::int32_t word;
        bool fixed, dhcp;
    };
    const Case cases[] = {{0x0001, true, false},
                          {0x0402, false, true},
                          {0x0002, false, false},  // one DHCP bit alone is not DHCP
                          {0x0400, false, false},
                          {0xFFFF, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(AddressModeWord{c.word}.FixedAddress(), c.fixed);
        EXPECT_EQ(AddressModeWord{c.word}.Dhcp(), c.dhcp);
    }
}

}  // namespace
}  // namespace pv::wizard
