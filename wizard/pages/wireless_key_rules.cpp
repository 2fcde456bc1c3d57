/*
 * Judges the key text typed on the wireless pages and works out the length code that belongs to an
 * accepted key. The selected list positions are first turned into a format and an encryption,
 * because their meaning depends on the camera family. CheckKeysPageBox then takes a box through
 * its rule, the character pattern, the character count and the length verdict, and stops at the
 * first refusal. The older page has its own pattern and length functions, built on the same WEP
 * shapes. Nothing here keeps state; the caller stores an accepted code with KeyCodePlaceOf and
 * WithKeyCode.
 */
#include "wizard/pages/wireless_key_rules.h"

#include "pv/common/regex_engine.h"
#include "wizard/access/read_camera_config.h"

namespace pv::wizard {

namespace {

// Unknown also stands for a list with no selection (position -1). It matches no WEP shape, so a
// key measured against those shapes is refused until a choice is made.
enum class Format { Ascii, Hex, Unknown };
enum class Encryption { None, Bits64, Bits128, Tkip, Unknown };

// What the list positions of the keys page mean for the family.
Format FormatOf(const KeysPageChoices& c) {
    if (c.family == kFamilySystemPages) {
        // ASCII, HEX
        return c.format == 0 ? Format::Ascii : c.format == 1 ? Format::Hex : Format::Unknown;
    }
    // HEX, ASCII
    return c.format == 0 ? Format::Hex : c.format == 1 ? Format::Ascii : Format::Unknown;
}

// Family 3 lists None first, which shifts the rest by one: position 1 means 64 bits there but 128
// bits in the other families.
Encryption EncryptionOf(const KeysPageChoices& c) {
    if (c.family == kFamilyUlvond) {
        switch (c.encryption) {
            case 0:
                return Encryption::None;
            case 1:
                return Encryption::Bits64;
            case 2:
                return Encryption::Bits128;
            case 3:
                return Encryption::Tkip;
            default:
                return Encryption::Unknown;
        }
    }
    return c.encryption == 0   ? Encryption::Bits64
           : c.encryption == 1 ? Encryption::Bits128
                               : Encryption::Unknown;
}

// The upper bound is exclusive, so the pre-shared key box does not count as a WEP box.
bool IsWepBox(int box) {
    return box >= kFirstKeyBox && box < kPreSharedKeyBox;
}

// The usual WEP shapes: 5 ASCII or 10 HEX for 64 bits, 13 ASCII or 26 HEX
// for 128 bits; the length code of the shape, none for another length.
std::optional<int> WepShapeCode(int length, Format format, Encryption size) {
    if (size == Encryption::Bits64 &&
        ((length == 5 && format == Format::Ascii) || (length == 10 && format == Format::Hex))) {
        return k64BitKeyCode;
    }
    if (size == Encryption::Bits128 &&
        ((length == 13 && format == Format::Ascii) || (length == 26 && format == Format::Hex))) {
        return k128BitKeyCode;
    }
    return std::nullopt;
}

// Family 3: with 64 or 128 bits the WEP shapes, with TKIP a pass phrase of 8
// to 63 characters or 64 hex digits, with None any of these shapes.
bool Family3Accepts(int length, Format format, Encryption encryption) {
    const bool none = encryption == Encryption::None;
    const bool tkip = encryption == Encryption::Tkip;
    // An empty box passes under any encryption, so boxes left blank do not hold up the page.
    if (length == 0) {
        return true;
    }
    if (format == Format::Ascii && tkip && length >= 8 && length <= 63) {
        return true;
    }
    // Only exact lengths count here. A 20-character ASCII phrase is refused under None although
    // TKIP takes it, and 63 characters pass only as ASCII, 64 only as hex.
    if (none) {
        return length == 5 || length == 13 || length == 63    ? format == Format::Ascii
               : length == 10 || length == 26 || length == 64 ? format == Format::Hex
                                                              : false;
    }
    if (tkip) {
        return length == 64 && format == Format::Hex;
    }
    return WepShapeCode(length, format, encryption).has_value();
}

bool IsWpaSecurity(const KeysPageChoices& c) {
    return c.security == 2 || c.security == 3;
}

}  // namespace

// Counts characters rather than UTF-16 units, so a character stored as a surrogate pair uses up
// one place of a key's length, not two.
int CharacterCount(std::u16string_view text) {
    int count = 0;
    for (const char16_t unit : text) {
        // A low surrogate ends the character its high surrogate began.
        if (unit < 0xDC00 || unit > 0xDFFF) {
            ++count;
        }
    }
    return count;
}

// Matches the text in slices of 128 units, each of which must match in full: 300 units are tested
// as 0 to 127, 128 to 255 and 256 to 299. This equals a match of the whole text only for patterns
// that restrict which characters may occur. A pattern that limits length or order would give a
// different answer here.
bool MatchesKeyPattern(std::u16string_view text, std::u16string_view pattern) {
    constexpr std::size_t kChunk = 128;
    // The loop would not run for empty text and would accept it, so the pattern itself is asked
    // whether empty is allowed.
    if (text.empty()) {
        return common::RegexFullMatch(text, pattern);
    }
    for (std::size_t at = 0; at < text.size(); at += kChunk) {
        if (!common::RegexFullMatch(text.substr(at, kChunk), pattern)) {
            return false;
        }
    }
    return true;
}

std::u16string_view OlderPageKeyPattern(bool hex) {
    return hex ? common::kHexKeyPattern : common::kSingleBytePattern;
}

// An empty key is accepted without a code, which tells the caller to leave the stored code alone.
// Otherwise 13 ASCII characters with bits128 set give the 128-bit code, while the same text with
// bits128 clear is refused.
KeyLengthVerdict OlderPageKeyLength(int length, bool hex, bool bits128) {
    if (length == 0) {
        return {true, std::nullopt};
    }
    const std::optional<int> code =
        WepShapeCode(length, hex ? Format::Hex : Format::Ascii,
                     bits128 ? Encryption::Bits128 : Encryption::Bits64);
    return {code.has_value(), code};
}

// Tells which pattern and which message apply to a box, or that the box is not to be checked at
// all.
KeyBoxRule KeysPageBoxRule(const KeysPageChoices& choices, int box) {
    const Format format = FormatOf(choices);
    // An unknown format falls to the hex pattern, the narrower choice.
    const std::u16string_view byFormat =
        format == Format::Ascii ? common::kSingleBytePattern : common::kHexKeyPattern;
    if (choices.family == kFamilySystemPages) {
        // Only the boxes of the chosen mode are in use (the others are
        // disabled): the WEP keys in WEP mode, the pass phrase in WPA mode.
        if (choices.security == 1 && IsWepBox(box)) {
            return {true, byFormat, kKeyRefusedMessage};
        }
        if (IsWpaSecurity(choices) && box == kPreSharedKeyBox) {
            return {true, common::kSingleBytePattern, kKeyRefusedMessage};
        }
        // CheckKeysPageBox accepts an unchecked box straight away, so text left over in a disabled
        // box cannot block the page.
        return {false, {}, kKeyRefusedMessage};
    }
    // The empty pattern makes CheckKeysPageBox skip the first pattern match for this box. Its
    // length is still checked, and 64 characters must be hex digits.
    if (choices.family != kFamilyUlvond && box == kPreSharedKeyBox) {
        return {true, {}, kPreSharedKeyRefusedMessage};
    }
    return {true, byFormat, kKeyRefusedMessage};
}

// Only families other than 3 and 5 get a length code from here; for those two the code stays empty
// and the caller writes no flag word.
KeyLengthVerdict KeysPageKeyLength(const KeysPageChoices& choices, int box, int length) {
    const Format format = FormatOf(choices);
    const Encryption encryption = EncryptionOf(choices);
    if (choices.family == kFamilyUlvond) {
        return {Family3Accepts(length, format, encryption), std::nullopt};
    }
    if (choices.family == kFamilySystemPages) {
        if (length == 0) {
            return {true, std::nullopt};
        }
        if (box == kPreSharedKeyBox) {
            return {length >= 8 && length <= 63, std::nullopt};
        }
        return {WepShapeCode(length, format, encryption).has_value(), std::nullopt};
    }
    if (box == kPreSharedKeyBox) {
        return {length >= 8 && length <= 64, std::nullopt};
    }
    if (length == 0) {
        // An empty WEP box yields a code of its own here, so the caller overwrites the code of a
        // key that was there before. The older page differs: it keeps the old code for an empty
        // key.
        return {true, kNoKeyCode};
    }
    const std::optional<int> code = WepShapeCode(length, format, encryption);
    return {code.has_value(), code};
}

KeyBoxVerdict CheckKeysPageBox(const KeysPageChoices& choices, int box, std::u16string_view text) {
    const KeyBoxRule rule = KeysPageBoxRule(choices, box);
    if (!rule.checked) {
        return {true, 0, std::nullopt};
    }
    // Prepared once because each later refusal carries the same message of the box's rule.
    const KeyBoxVerdict refused{false, rule.message, std::nullopt};
    if (!rule.pattern.empty() && !MatchesKeyPattern(text, rule.pattern)) {
        return refused;
    }
    const int length = CharacterCount(text);
    const KeyLengthVerdict verdict = KeysPageKeyLength(choices, box, length);
    if (!verdict.accepted) {
        return refused;
    }
    // A 64-character pre-shared key is the key itself in hexadecimal.
    if (box == kPreSharedKeyBox && length == 64 && choices.family != kFamilyUlvond &&
        choices.family != kFamilySystemPages && !MatchesKeyPattern(text, common::kHexKeyPattern)) {
        return refused;
    }
    return {true, 0, verdict.lengthCode};
}

// The first key's code sits at bit 0 of the WEP flags. The later keys share the other word, one
// byte apart: box 2 at bit 0, box 3 at bit 8, box 4 at bit 16.
KeyCodePlace KeyCodePlaceOf(int box) {
    if (box == kFirstKeyBox) {
        return {true, 0};
    }
    return {false, (box - 2) * 8};
}

// Replaces the four bits from firstBit on and keeps the rest of the word. With word 0x00030201,
// firstBit 8 and code 5 the mask is 0xF00 and the result 0x00030501. A code above 15 loses its
// upper bits instead of spilling into its neighbours. The work is done unsigned so that the top
// bit takes no part as a sign.
std::int32_t WithKeyCode(std::int32_t word, int firstBit, int code) {
    const auto mask = static_cast<std::uint32_t>(0xF) << firstBit;
    const auto bits = (static_cast<std::uint32_t>(code) << firstBit) & mask;
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(word) & ~mask) | bits);
}

}  // namespace pv::wizard
