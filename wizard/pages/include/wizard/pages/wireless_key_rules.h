// The rules by which Next on the wireless pages accepts a WEP key or a
// pre-shared key: the pattern its text must pass, the lengths allowed with
// the chosen encryption and key format, and the four-bit length code that
// cameras of families 0 and 1 keep for each WEP key. Pure functions over the
// choices of the page; no control is read here.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pv::wizard {

// The four-bit length codes of a WEP key: none, 64 bits (5 bytes), 128 bits
// (13 bytes).
inline constexpr int kNoKeyCode = 0;
inline constexpr int k64BitKeyCode = 5;
inline constexpr int k128BitKeyCode = 13;

// The messages of a refused key: a key box, the pre-shared key of families
// 0 and 1.
inline constexpr int kKeyRefusedMessage = 21;
inline constexpr int kPreSharedKeyRefusedMessage = 24;

// Characters of a text (a pair of surrogates is one character).
int CharacterCount(std::u16string_view text);

// RegexFullMatch of the single-byte pattern or the hex key pattern, for a
// text of any length. Both patterns are one character class repeated (the
// hex pattern also takes the empty text), so a long text matches when each
// of its chunks does; the chunks stay within the text length the engine's
// nesting limit allows.
bool MatchesKeyPattern(std::u16string_view text, std::u16string_view pattern);

// Whether a length is accepted and, where the rule keeps one, the length
// code to write (none: the bits are left as they are).
struct KeyLengthVerdict {
    bool accepted = false;
    std::optional<int> lengthCode;

    bool operator==(const KeyLengthVerdict&) const = default;
};

// --- the older wireless page's new key (64 or 128 bits, ASCII or HEX)

// The pattern the new key and its confirmation must pass.
std::u16string_view OlderPageKeyPattern(bool hex);
// The new key's length: 0 always (bits left alone), else only the WEP
// length of the chosen size and format.
KeyLengthVerdict OlderPageKeyLength(int length, bool hex, bool bits128);

// --- the keys page (boxes 1 to 4 the WEP keys, box 5 the pre-shared key)

inline constexpr int kFirstKeyBox = 1;
inline constexpr int kPreSharedKeyBox = 5;

// The choices of the newer pages as positions of their lists, which mean
// the family's codes (-1: no entry selected).
struct KeysPageChoices {
    std::int32_t family = 0;
    int encryption = -1;  // ComEncryptionMode
    int format = -1;      // ComKeyFormat
    int security = -1;    // ComSecurityMode
};

// What the keys page asks of one box.
struct KeyBoxRule {
    // False: the box is not in use in the chosen security mode and is taken
    // as it stands (family 5).
    bool checked = true;
    // The whole-text pattern; empty: none.
    std::u16string_view pattern;
    // The message of a refusal.
    int message = kKeyRefusedMessage;
};
KeyBoxRule KeysPageBoxRule(const KeysPageChoices& choices, int box);

// The length of a box's text, in characters, against the family's rule.
KeyLengthVerdict KeysPageKeyLength(const KeysPageChoices& choices, int box, int length);

// The whole check of one box: its pattern, its length and, for a
// 64-character pre-shared key of families 0 and 1, hexadecimal digits only.
struct KeyBoxVerdict {
    bool accepted = false;
    int message = 0;  // when refused
    std::optional<int> lengthCode;

    bool operator==(const KeyBoxVerdict&) const = default;
};
KeyBoxVerdict CheckKeysPageBox(const KeysPageChoices& choices, int box, std::u16string_view text);

// The field and first bit where families 0 and 1 keep key box n's length
// code: box 1 in the WEP flag word, boxes 2 to 4 in the key-length word.
struct KeyCodePlace {
    bool inWepFlags = false;
    int firstBit = 0;
};
KeyCodePlace KeyCodePlaceOf(int box);
// The word with the four bits from firstBit replaced by code; the other
// bits keep their values.
std::int32_t WithKeyCode(std::int32_t word, int firstBit, int code);

}  // namespace pv::wizard
