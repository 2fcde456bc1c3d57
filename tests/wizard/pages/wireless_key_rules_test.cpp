// The rules by which the wireless pages accept keys: every length row of the
// older page and of the keys page per family, the patterns, and where the
// length codes of families 0 and 1 go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pv/common/regex_engine.h"
#include "wizard/pages/wireless_key_rules.h"

namespace pv::wizard {
namespace {

constexpr std::int32_t kFamily0 = 0;
constexpr std::int32_t kFamily1 = 1;
constexpr std::int32_t kFamily3 = 3;
constexpr std::int32_t kFamily5 = 5;

// A text of `length` characters of `fill`.
std::u16string KeyOf(int length, char16_t fill = u'a') {
    return std::u16string(static_cast<std::size_t>(length), fill);
}

// Lengths that no rule of a WEP key accepts.
const std::vector<int> kNeverWepLengths = {1, 4, 6, 7, 8, 9, 11, 12, 14, 25, 27, 63, 64};

TEST(WirelessKeyRules, CharactersAreCountedNotCodeUnits) {
    EXPECT_EQ(CharacterCount(u""), 0);
    EXPECT_EQ(CharacterCount(u"abc\u00e9"), 4);
    EXPECT_EQ(CharacterCount(u"a\U0001F600b"), 3);
}

// Texts far longer than the matcher takes in one go are matched whole.
TEST(WirelessKeyRules, KeyPatternsMatchTextsOfAnyLength) {
    struct Row {
        std::u16string text;
        bool singleByte;
        bool hex;
    };
    std::u16string longHex(1000, u'f');
    std::u16string lateWide = longHex;
    lateWide[900] = u'\u0100';
    std::u16string lateLetter = longHex;
    lateLetter[999] = u'g';
    for (const Row& row :
         {Row{u"", true, true}, Row{u"0aF9", true, true}, Row{u"0a G", true, false},
          Row{u"caf\u00e9", true, false}, Row{u"\u0100", false, false}, Row{longHex, true, true},
          Row{lateWide, false, false}, Row{lateLetter, true, false}}) {
        EXPECT_EQ(MatchesKeyPattern(row.text, common::kSingleBytePattern), row.singleByte)
            << row.text.size();
        EXPECT_EQ(MatchesKeyPattern(row.text, common::kHexKeyPattern), row.hex) << row.text.size();
    }
}

TEST(WirelessKeyRules, OlderPageAcceptsOnlyTheWepShapeOfTheChosenOptions) {
    struct Row {
        int length;
        bool hex;
        bool bits128;
        KeyLengthVerdict expected;
    };
    const KeyLengthVerdict refused{false, std::nullopt};
    const std::vector<Row> rows = {
        // An empty key passes with anything and leaves the bits alone.
        {0, false, false, {true, std::nullopt}},
        {0, true, true, {true, std::nullopt}},
        {5, false, false, {true, k64BitKeyCode}},
        {5, false, true, refused},
        {5, true, false, refused},
        {10, true, false, {true, k64BitKeyCode}},
        {10, false, false, refused},
        {10, true, true, refused},
        {13, false, true, {true, k128BitKeyCode}},
        {13, false, false, refused},
        {13, true, true, refused},
        {26, true, true, {true, k128BitKeyCode}},
        {26, false, true, refused},
        {26, true, false, refused},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(OlderPageKeyLength(row.length, row.hex, row.bits128), row.expected)
            << row.length << " hex " << row.hex << " 128 " << row.bits128;
    }
    for (const int length : kNeverWepLengths) {
        for (const bool hex : {false, true}) {
            for (const bool bits128 : {false, true}) {
                EXPECT_EQ(OlderPageKeyLength(length, hex, bits128), refused) << length;
            }
        }
    }
}

// Family 3's length table: for each length, which of the encryption entries
// None, 64 bit, 128 bit, TKIP accept it with HEX and with ASCII ("Y" yes).
TEST(WirelessKeyRules, Family3LengthTable) {
    struct Row {
        int length;
        const char* hex;
        const char* ascii;
    };
    const std::vector<Row> rows = {
        {0, "YYYY", "YYYY"},   {5, "----", "YY--"},  {10, "YY--", "---Y"}, {13, "----", "Y-YY"},
        {26, "Y-Y-", "---Y"},  {63, "----", "Y--Y"}, {64, "Y--Y", "----"}, {8, "----", "---Y"},
        {9, "----", "---Y"},   {20, "----", "---Y"}, {62, "----", "---Y"}, {1, "----", "----"},
        {4, "----", "----"},   {6, "----", "----"},  {7, "----", "----"},  {65, "----", "----"},
        {100, "----", "----"},
    };
    for (const Row& row : rows) {
        for (int format = 0; format <= 1; ++format) {
            const char* expected = format == 0 ? row.hex : row.ascii;
            for (int encryption = 0; encryption <= 3; ++encryption) {
                for (int box = 1; box <= 5; ++box) {
                    const KeysPageChoices choices{kFamily3, encryption, format, 1};
                    const KeyLengthVerdict verdict = KeysPageKeyLength(choices, box, row.length);
                    EXPECT_EQ(verdict.accepted, expected[encryption] == 'Y')
                        << "length " << row.length << " format " << format << " encryption "
                        << encryption << " box " << box;
                    EXPECT_FALSE(verdict.lengthCode.has_value());
                }
            }
        }
    }
}

TEST(WirelessKeyRules, Family3BoxesFollowTheFormatsPatternWhateverTheSecurity) {
    struct Row {
        int format;
        int encryption;
        std::u16string text;
        bool accepted;
    };
    const std::vector<Row> rows = {
        // TKIP and ASCII: a pass phrase of 8 to 63 characters.
        {1, 3, KeyOf(20), true},
        {1, 3, KeyOf(7), false},
        // TKIP and HEX: exactly 64 digits.
        {0, 3, KeyOf(20, u'1'), false},
        {0, 3, KeyOf(64, u'f'), true},
        {1, 0, KeyOf(13), true},
        // The hex pattern refuses a letter G at a HEX length.
        {0, 1, u"012345678G", false},
        // The single-byte pattern refuses a character above code 255.
        {1, 1, u"abcd\u0100", false},
        {1, 1, u"abcd\u00ff", true},
    };
    for (const Row& row : rows) {
        for (int security = 0; security <= 2; ++security) {
            for (int box = 1; box <= 5; ++box) {
                const KeyBoxVerdict verdict = CheckKeysPageBox(
                    {kFamily3, row.encryption, row.format, security}, box, row.text);
                EXPECT_EQ(verdict.accepted, row.accepted)
                    << "format " << row.format << " encryption " << row.encryption << " box " << box
                    << " length " << row.text.size();
                EXPECT_EQ(verdict.message, row.accepted ? 0 : kKeyRefusedMessage);
            }
        }
    }
}

// Family 5 in WEP mode: boxes 1 to 4 take the WEP shape of the chosen
// encryption (0 64 bit, 1 128 bit) and format (0 ASCII, 1 HEX); the
// pre-shared key box is not in use and not looked at.
TEST(WirelessKeyRules, Family5WepModeAcceptsTheWepShapes) {
    struct Row {
        int length;
        const char* ascii;  // 64 bit, 128 bit
        const char* hex;
    };
    const std::vector<Row> rows = {
        {0, "YY", "YY"},  {5, "Y-", "--"},  {10, "--", "Y-"}, {13, "-Y", "--"},
        {26, "--", "-Y"}, {1, "--", "--"},  {4, "--", "--"},  {6, "--", "--"},
        {8, "--", "--"},  {20, "--", "--"}, {63, "--", "--"}, {64, "--", "--"},
    };
    for (const Row& row : rows) {
        for (int format = 0; format <= 1; ++format) {
            const char* expected = format == 0 ? row.ascii : row.hex;
            for (int encryption = 0; encryption <= 1; ++encryption) {
                const KeysPageChoices choices{kFamily5, encryption, format, 1};
                const std::u16string key = KeyOf(row.length, u'b');
                for (int box = 1; box <= 4; ++box) {
                    const KeyBoxVerdict verdict = CheckKeysPageBox(choices, box, key);
                    EXPECT_EQ(verdict.accepted, expected[encryption] == 'Y')
                        << "length " << row.length << " format " << format << " encryption "
                        << encryption << " box " << box;
                    EXPECT_FALSE(verdict.lengthCode.has_value());
                }
                EXPECT_TRUE(CheckKeysPageBox(choices, 5, u"x").accepted);
            }
        }
    }
    // HEX refuses what is not a hex digit, ASCII what is above code 255.
    EXPECT_EQ(CheckKeysPageBox({kFamily5, 0, 1, 1}, 2, u"abcdefghij"),
              (KeyBoxVerdict{false, kKeyRefusedMessage, std::nullopt}));
    EXPECT_FALSE(CheckKeysPageBox({kFamily5, 0, 0, 1}, 1, u"abc\u0101e").accepted);
}

// Family 5 in either WPA mode: the pre-shared key box takes a pass phrase of
// 8 to 63 characters whatever the (disabled) encryption and format lists
// hold; the WEP boxes are not in use. With no security nothing is checked.
TEST(WirelessKeyRules, Family5WpaModesTakeAPassPhrase) {
    struct Row {
        std::u16string text;
        bool accepted;
    };
    const std::vector<Row> rows = {
        {u"", true},
        {KeyOf(1), false},
        {KeyOf(7), false},
        {KeyOf(8), true},
        {KeyOf(10), true},
        {KeyOf(13), true},
        {KeyOf(26), true},
        {KeyOf(62), true},
        {KeyOf(63), true},
        {KeyOf(64), false},
        {KeyOf(5), false},
        {u"pass phrase \u00e9", true},
        {u"phrase\u0100xy", false},
    };
    for (const int security : {2, 3}) {
        for (const int encryption : {-1, 0, 1}) {
            for (const int format : {-1, 0, 1}) {
                const KeysPageChoices choices{kFamily5, encryption, format, security};
                for (const Row& row : rows) {
                    EXPECT_EQ(CheckKeysPageBox(choices, 5, row.text).accepted, row.accepted)
                        << "length " << row.text.size() << " security " << security;
                }
                for (int box = 1; box <= 4; ++box) {
                    EXPECT_TRUE(CheckKeysPageBox(choices, box, u"xyz").accepted);
                }
            }
        }
    }
    for (const int security : {-1, 0}) {
        for (int box = 1; box <= 5; ++box) {
            EXPECT_FALSE(KeysPageBoxRule({kFamily5, 0, 0, security}, box).checked);
            EXPECT_TRUE(CheckKeysPageBox({kFamily5, 0, 0, security}, box, u"xyz").accepted);
        }
    }
}

// Families 0 and 1, boxes 1 to 4: encryption 0 64 bit, 1 128 bit; format 0
// HEX, 1 ASCII; each accepted box has a length code.
TEST(WirelessKeyRules, Families01WepBoxesGiveTheirLengthCodes) {
    struct Row {
        int length;
        int encryption;
        int format;
        std::optional<int> code;  // none: refused
    };
    std::vector<Row> rows = {
        {5, 0, 1, k64BitKeyCode},   {10, 0, 0, k64BitKeyCode}, {13, 1, 1, k128BitKeyCode},
        {26, 1, 0, k128BitKeyCode}, {5, 1, 1, std::nullopt},   {5, 0, 0, std::nullopt},
        {10, 0, 1, std::nullopt},   {10, 1, 0, std::nullopt},  {13, 0, 1, std::nullopt},
        {13, 1, 0, std::nullopt},   {26, 0, 0, std::nullopt},  {26, 1, 1, std::nullopt},
    };
    for (int encryption = 0; encryption <= 1; ++encryption) {
        for (int format = 0; format <= 1; ++format) {
            rows.push_back({0, encryption, format, kNoKeyCode});
            for (const int length : kNeverWepLengths) {
                rows.push_back({length, encryption, format, std::nullopt});
            }
        }
    }
    for (const std::int32_t family : {kFamily0, kFamily1}) {
        for (const Row& row : rows) {
            const KeysPageChoices choices{family, row.encryption, row.format, 1};
            const char16_t fill = row.format == 0 ? u'C' : u'z';
            for (int box = 1; box <= 4; ++box) {
                const KeyBoxVerdict verdict =
                    CheckKeysPageBox(choices, box, KeyOf(row.length, fill));
                EXPECT_EQ(verdict.accepted, row.code.has_value())
                    << "family " << family << " length " << row.length << " encryption "
                    << row.encryption << " format " << row.format << " box " << box;
                EXPECT_EQ(verdict.lengthCode, row.code);
                EXPECT_EQ(verdict.message, row.code ? 0 : kKeyRefusedMessage);
            }
        }
    }
    // HEX refuses a non-hex text of a HEX length, ASCII one above code 255.
    EXPECT_FALSE(CheckKeysPageBox({kFamily0, 0, 0, 1}, 3, u"123456789x").accepted);
    EXPECT_FALSE(CheckKeysPageBox({kFamily1, 0, 1, 1}, 4, u"ab\u4e2dcd").accepted);
}

// Families 0 and 1, the pre-shared key: 8 to 64 characters in every security
// mode, 64 only of hex digits; no other pattern; refused with its own message.
TEST(WirelessKeyRules, Families01PreSharedKeyHoldsEightToSixtyFourCharacters) {
    std::u16string hex64 = KeyOf(64, u'a');
    struct Row {
        std::u16string text;
        bool accepted;
    };
    std::vector<Row> rows = {
        {u"", false},
        {KeyOf(7), false},
        {KeyOf(8), true},
        {KeyOf(63, u'z'), true},
        {KeyOf(65, u'a'), false},
        {hex64, true},
        {u"0123456789abcdefABCDEF0123456789abcdefABCDEF0123456789abcdef0123", true},
        // Any character is allowed below 64, even above code 255.
        {u"\u4e2d\u6587\u5bc6\u7801\u4e2d\u6587\u5bc6\u7801", true},
    };
    for (const std::size_t at : {std::size_t{0}, std::size_t{31}, std::size_t{63}}) {
        std::u16string bad = hex64;
        bad[at] = u'g';
        rows.push_back({bad, false});
    }
    for (const std::int32_t family : {kFamily0, kFamily1}) {
        for (const int security : {0, 1, 2}) {
            for (const Row& row : rows) {
                const KeyBoxVerdict verdict =
                    CheckKeysPageBox({family, 0, 1, security}, kPreSharedKeyBox, row.text);
                EXPECT_EQ(verdict.accepted, row.accepted)
                    << "family " << family << " security " << security << " length "
                    << row.text.size();
                EXPECT_EQ(verdict.message, row.accepted ? 0 : kPreSharedKeyRefusedMessage);
            }
        }
    }
}

TEST(WirelessKeyRules, LengthCodesGoIntoTheirFourBitsOnly) {
    EXPECT_TRUE(KeyCodePlaceOf(1).inWepFlags);
    EXPECT_EQ(KeyCodePlaceOf(1).firstBit, 0);
    struct Row {
        int box;
        int firstBit;
    };
    for (const Row row : {Row{2, 0}, Row{3, 8}, Row{4, 16}}) {
        EXPECT_FALSE(KeyCodePlaceOf(row.box).inWepFlags);
        EXPECT_EQ(KeyCodePlaceOf(row.box).firstBit, row.firstBit);
    }
    EXPECT_EQ(WithKeyCode(0, 0, k64BitKeyCode), 0x5);
    EXPECT_EQ(WithKeyCode(-1, 8, k64BitKeyCode), static_cast<std::int32_t>(0xFFFFF5FF));
    EXPECT_EQ(WithKeyCode(0x00ABCDEF, 16, k128BitKeyCode), 0x00ADCDEF);
    EXPECT_EQ(WithKeyCode(0x8D0D, 0, kNoKeyCode), 0x8D00);
    EXPECT_EQ(WithKeyCode(static_cast<std::int32_t>(0xFFFF8000), 0, k128BitKeyCode),
              static_cast<std::int32_t>(0xFFFF800D));
}

}  // namespace
}  // namespace pv::wizard
