/*
 * Reads and writes a fixed-size configuration block through numbered indexes. ConfigFieldOf turns
 * an index, together with the current selectors, into a form, an offset and a width, and the
 * getters and setters convert the bytes found there. Some indexes set a selector instead, which
 * decides the table entry that later calls reach, so the selector has to be set first. Edits leave
 * the checksum in the first two bytes stale, so SealConfigBlock belongs after the last one.
 */
#include "imagecontrol/discovery/config_block.h"

#include <algorithm>
#include <cstdio>

#include "imagecontrol/discovery/address_text.h"
#include "imagecontrol/discovery/udp_requests.h"

namespace pv::discovery {

namespace {

using F = ConfigForm;

// Two entries of 204 bytes fill 1912 to 2319, right up to index 29 at 2320. Each entry holds a
// word at 0, three 64-byte texts from 2, three words from 194 and two words from 200.
constexpr std::size_t kArrayBOffset = 1912;
constexpr std::size_t kArrayBEntrySize = 204;
constexpr int kArrayBEntries = 2;
constexpr int kWordsAtC = 2;
// Two digits per byte, so 28 digits fill the 14-byte key fields.
constexpr std::size_t kHexKeyDigits = 28;
constexpr std::size_t kLongTextShown = 64;

// Several indexes may share bytes: 61 and 62 both cover 2362 to 2375, one as plain text and the
// other as hex digits.
struct FixedField {
    int32_t index;
    ConfigForm form;
    std::size_t offset;
    std::size_t width;
    // A field that can be written by number but that GetConfigNumber does not report.
    bool setOnly = false;
};

// The indexes whose field lies at a fixed offset.
constexpr FixedField kFixedFields[] = {
    {0, F::I16, 2, 2},         {1, F::I32, 40, 4},           {2, F::U16, 160, 2},
    {3, F::I16, 182, 2},       {4, F::I16, 376, 2},          {5, F::I16, 378, 2},
    {6, F::I16, 380, 2},       {19, F::I16, 1836, 2},        {20, F::I16, 1902, 2},
    {21, F::I16, 1904, 2},     {22, F::I16, 1906, 2},        {29, F::I16, 2320, 2},
    {30, F::I16, 2358, 2},     {31, F::I16, 2360, 2},        {32, F::I16, 3318, 2},
    {33, F::I16, 3544, 2},     {34, F::I16, 3546, 2},        {35, F::Text, 3320, 64},
    {36, F::Text, 3384, 64},   {37, F::Text, 3448, 64},      {38, F::Text, 3512, 32},
    {39, F::Text, 3548, 64},   {40, F::Text, 140, 12},       {41, F::Text, 152, 8},
    {42, F::Text, 44, 32},     {43, F::Ipv4, 162, 4},        {44, F::Ipv4, 166, 4},
    {45, F::Ipv4, 170, 4},     {46, F::Text, 76, 64},        {47, F::Ipv4, 174, 4},
    {48, F::Ipv4, 178, 4},     {49, F::Text, 184, 64},       {50, F::Text, 248, 32},
    {51, F::Text, 280, 64},    {52, F::Text, 344, 32},       {53, F::Mac, 382, 6},
    {56, F::Text, 1838, 64},   {60, F::Text, 2322, 36},      {61, F::Text, 2362, 14},
    {62, F::HexKey, 2362, 14}, {64, F::Text, 4, 36},         {65, F::I16, 426, 2, true},
    {67, F::Text, 2380, 14},   {68, F::Text, 2394, 14},      {69, F::Text, 2408, 14},
    {70, F::HexKey, 2380, 14}, {71, F::HexKey, 2394, 14},    {72, F::HexKey, 2408, 14},
    {73, F::I32, 2376, 4},     {74, F::I16, 3866, 2},        {75, F::U16, 3872, 2},
    {80, F::Ipv4, 388, 4},     {81, F::Ipv4, 392, 4},        {82, F::U16, 2436, 2},
    {83, F::Text, 2438, 64},   {84, F::LongText, 2502, 140},
};

ConfigField Fixed(ConfigForm form, std::size_t offset, std::size_t width, bool setOnly = false) {
    return {ConfigField::Field, form, offset, width, setOnly, 0};
}

// The value lives in ConfigSelectors, not in the block, so the offset of 0 is never used to reach
// bytes.
ConfigField SelectorField(char which, bool setOnly = false) {
    return {ConfigField::Selector, F::I16, 0, 2, setOnly, which};
}

bool IsNumeric(ConfigForm form) {
    return form == F::I16 || form == F::U16 || form == F::I32;
}

// subspan does not check its range, so offset plus width has to end inside the block for every
// field ConfigFieldOf returns.
std::span<uint8_t> FieldBytes(ConfigBlock& block, const ConfigField& field) {
    return std::span<uint8_t>(block).subspan(field.offset, field.width);
}

std::span<const uint8_t> FieldBytes(const ConfigBlock& block, const ConfigField& field) {
    return std::span<const uint8_t>(block).subspan(field.offset, field.width);
}

// The text of a field: up to its first zero byte, at most `shown` bytes.
std::string FieldText(std::span<const uint8_t> bytes, std::size_t shown) {
    const std::size_t limit = std::min(shown, bytes.size());
    const auto end =
        std::find(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(limit), uint8_t{0});
    return std::string(bytes.begin(), end);
}

// Ends at the first zero byte, so the bytes 12 00 34 read back as "12".
std::string HexText(std::span<const uint8_t> bytes) {
    std::string out;
    for (uint8_t byte : bytes) {
        if (byte == 0) {
            break;
        }
        // Two digits and the terminating zero that snprintf writes.
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02X", byte);
        out += pair;
    }
    return out;
}

// Gives -1 for a character that is not a hex digit, which StoreHexKey uses to end its conversion.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Clears the key field and fills it from pairs of hex digits; the text is
// cut to 28 digits, a lone last digit is dropped and a pair that is not hex
// ends the conversion.
void StoreHexKey(std::span<uint8_t> field, std::string_view text) {
    std::fill(field.begin(), field.end(), uint8_t{0});
    text = text.substr(0, std::min(text.size(), kHexKeyDigits));
    for (std::size_t i = 0; i + 1 < text.size() && i / 2 < field.size(); i += 2) {
        const int high = HexDigit(text[i]);
        const int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            // Pairs stored so far stay and the rest of the field is zero: "12G4" leaves 12
            // followed by zeros.
            return;
        }
        field[i / 2] = static_cast<uint8_t>(high * 16 + low);
    }
}

// Stores the dotted parts of a MAC text in turn; false when a part above
// 255 ended the conversion.
bool StoreMac(std::span<uint8_t> field, std::string_view text) {
    if (text.empty()) {
        std::fill(field.begin(), field.end(), uint8_t{0});
        return true;
    }
    // Parts beyond the field size are dropped. With fewer parts the remaining bytes keep their old
    // values: "1.2" changes only the first two.
    const std::vector<std::string_view> parts = DottedPieces(text, field.size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const unsigned value =
            LeadingDecimal(parts[i], [](unsigned v) { return std::min(v, 256u); });
        if (value > 255) {
            // Earlier parts are already written: "1.300.3" stores 1 and leaves the other bytes as
            // they were.
            return false;
        }
        field[i] = static_cast<uint8_t>(value);
    }
    return true;
}

// Zeroes the field first so no tail of a longer old text remains. A text that fills the field gets
// no terminating zero, which is why FieldText also stops at the field's width.
void StoreText(std::span<uint8_t> field, std::string_view text) {
    std::fill(field.begin(), field.end(), uint8_t{0});
    const std::size_t n = std::min(text.size(), field.size());
    std::copy_n(text.begin(), n, field.begin());
}

// Returns a reference so that SetConfigNumber can assign through it. Letters other than 'A' and
// 'B' select C.
int16_t& SelectorOf(ConfigSelectors& selectors, char which) {
    return which == 'A' ? selectors.A : which == 'B' ? selectors.B : selectors.C;
}

int16_t SelectorOf(const ConfigSelectors& selectors, char which) {
    return which == 'A' ? selectors.A : which == 'B' ? selectors.B : selectors.C;
}

}  // namespace

// Looks in the fixed table first, then at the computed and selector-dependent indexes. An index
// without a field, or one whose selector lies outside its table, gives a default ConfigField, so
// callers check the kind before using the offset.
ConfigField ConfigFieldOf(int32_t index, const ConfigSelectors& s) {
    for (const FixedField& f : kFixedFields) {
        if (f.index == index) {
            return Fixed(f.form, f.offset, f.width, f.setOnly);
        }
    }
    // Ten consecutive words: index 7 is at 408 and index 16 at 408 + 18 = 426. Index 65 writes
    // that last word too, so 16 reads back what 65 stored.
    if (index >= 7 && index <= 16) {
        return Fixed(F::I16, 408 + 2 * static_cast<std::size_t>(index - 7), 2);
    }
    switch (index) {
        case 17:
            return SelectorField('A');
        case 23:
            return SelectorField('B');
        case 66:
            return SelectorField('C', true);
        default:
            break;
    }
    // The sign is tested before the cast, as a negative selector would turn into a huge unsigned
    // value.
    const bool aPicks = s.A >= 0 && static_cast<std::size_t>(s.A) < kUserSlots;
    // Entry 0 only keeps the arithmetic valid when the selector is out of range; aPicks then
    // discards the offset.
    const std::size_t entryA =
        kUserTableOffset + kUserEntrySize * static_cast<std::size_t>(aPicks ? s.A : 0);
    const bool bPicks = s.B >= 0 && s.B < kArrayBEntries;
    const std::size_t entryB =
        kArrayBOffset + kArrayBEntrySize * static_cast<std::size_t>(bPicks ? s.B : 0);
    switch (index) {
        case 18:
            // The offsets 20 here and 12 for index 55 have to agree with the entry layout in
            // ReadConfigUser and WriteConfigUsers.
            return aPicks ? Fixed(F::I16, entryA + 20, 2) : ConfigField{};
        case 54:
            return aPicks ? Fixed(F::Text, entryA, kUserNameSize) : ConfigField{};
        case 55:
            return aPicks ? Fixed(F::Text, entryA + 12, kUserPasswordSize) : ConfigField{};
        case 24:
            return bPicks ? Fixed(F::I16, entryB, 2) : ConfigField{};
        case 25:
        case 26:
        case 27:
            // Indexes 25, 26 and 27 are the words at 194, 196 and 198 of the entry.
            return bPicks
                       ? Fixed(F::I16, entryB + 194 + 2 * static_cast<std::size_t>(index - 25), 2)
                       : ConfigField{};
        case 28:
            // Needs both selectors in range. With B = 1 and C = 1 the offset is 1912 + 204 + 200 +
            // 2 = 2318, the last word of the array.
            return bPicks && s.C >= 0 && s.C < kWordsAtC
                       ? Fixed(F::I16, entryB + 200 + 2 * static_cast<std::size_t>(s.C), 2)
                       : ConfigField{};
        case 57:
        case 58:
        case 59:
            // The texts start at 2, 66 and 130 of the entry, and the third ends at 194, where the
            // words of 25 to 27 begin.
            return bPicks
                       ? Fixed(F::Text, entryB + 2 + 64 * static_cast<std::size_t>(index - 57), 64)
                       : ConfigField{};
        default:
            return {};
    }
}

// Only these indexes make the setters answer Refused. Others without a field, such as 63 or a
// negative one, get Done and change nothing.
bool IsRefusedConfigIndex(int32_t index) {
    return (index >= 76 && index <= 79) || index > 84;
}

bool TakesConfigText(int32_t index) {
    // The form of an index does not depend on the selectors' values.
    const ConfigField field = ConfigFieldOf(index, ConfigSelectors{});
    // Addresses and hex keys count as text as well; only the numeric forms and the selectors do
    // not.
    return field.kind == ConfigField::Field && !IsNumeric(field.form);
}

// Empty for text forms, set-only fields and indexes whose selector picks no entry, so a caller can
// tell a missing value from a stored 0.
std::optional<int32_t> GetConfigNumber(const ConfigBlock& block, const ConfigSelectors& selectors,
                                       int32_t index) {
    const ConfigField field = ConfigFieldOf(index, selectors);
    // Tested before the selector branch because index 66, selector C, is set-only too.
    if (field.setOnly) {
        return std::nullopt;
    }
    if (field.kind == ConfigField::Selector) {
        return SelectorOf(selectors, field.selector);
    }
    if (field.kind != ConfigField::Field) {
        return std::nullopt;
    }
    const base::ByteView view(block);
    switch (field.form) {
        case F::I16:
            // The cast restores the sign: stored bytes FF FF give -1 here but 65535 in the U16
            // form.
            return static_cast<int16_t>(view.U16Le(field.offset));
        case F::U16:
            return view.U16Le(field.offset);
        case F::I32:
            return view.I32Le(field.offset);
        default:
            return std::nullopt;
    }
}

std::optional<std::string> GetConfigText(const ConfigBlock& block, const ConfigSelectors& selectors,
                                         int32_t index) {
    // No index below 35 has a text form, so these bounds only save the lookup.
    if (index < 35 || index > 84) {
        return std::nullopt;
    }
    const ConfigField field = ConfigFieldOf(index, selectors);
    if (field.kind != ConfigField::Field || IsNumeric(field.form)) {
        return std::nullopt;
    }
    const std::span<const uint8_t> bytes = FieldBytes(block, field);
    switch (field.form) {
        case F::Text:
            return FieldText(bytes, bytes.size());
        case F::LongText:
            // The setter fills up to 140 bytes, but only the first 64 are read back.
            return FieldText(bytes, kLongTextShown);
        case F::Ipv4:
            return FormatIPv4({bytes[0], bytes[1], bytes[2], bytes[3]});
        case F::Mac:
            return FormatMac({bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]});
        case F::HexKey:
            return HexText(bytes);
        default:
            return std::nullopt;
    }
}

ConfigSetResult SetConfigNumber(ConfigBlock& block, ConfigSelectors& selectors, int32_t index,
                                int32_t value) {
    if (IsRefusedConfigIndex(index)) {
        return ConfigSetResult::Refused;
    }
    const ConfigField field = ConfigFieldOf(index, selectors);
    if (field.kind == ConfigField::Selector) {
        // The range is not checked here. ConfigFieldOf does that on use, so a selector outside its
        // table makes the dependent indexes yield no field.
        SelectorOf(selectors, field.selector) = static_cast<int16_t>(value);
        return ConfigSetResult::Done;
    }
    if (field.kind != ConfigField::Field || !IsNumeric(field.form)) {
        // An index with a text form also ends here, unchanged.
        return ConfigSetResult::Done;
    }
    if (field.form == F::I32) {
        base::PutU32Le(block, field.offset, static_cast<uint32_t>(value));
    } else {
        // Signed and unsigned words share this branch because their low 16 bits are the same: -1
        // is stored as FF FF, and 65537 is cut to 1.
        base::PutU16Le(block, field.offset, static_cast<uint16_t>(value));
    }
    return ConfigSetResult::Done;
}

ConfigSetResult SetConfigText(ConfigBlock& block, ConfigSelectors& selectors, int32_t index,
                              std::string_view text) {
    if (IsRefusedConfigIndex(index)) {
        return ConfigSetResult::Refused;
    }
    const ConfigField field = ConfigFieldOf(index, selectors);
    if (field.kind != ConfigField::Field || IsNumeric(field.form)) {
        return ConfigSetResult::Done;
    }
    const std::span<uint8_t> bytes = FieldBytes(block, field);
    switch (field.form) {
        case F::Text:
        case F::LongText:
            StoreText(bytes, text);
            break;
        case F::Ipv4:
            // Text that does not parse leaves the old address in place, and the result is still
            // Done. Empty text does parse and stores the default address.
            if (const ParsedIPv4 parsed = ParseIPv4(text); parsed.ok) {
                std::copy(parsed.address.begin(), parsed.address.end(), bytes.begin());
            }
            break;
        case F::Mac:
            // Partial tells the caller that a part above 255 stopped the conversion after the
            // earlier parts were stored.
            return StoreMac(bytes, text) ? ConfigSetResult::Done : ConfigSetResult::Partial;
        case F::HexKey:
            StoreHexKey(bytes, text);
            break;
        default:
            break;
    }
    return ConfigSetResult::Done;
}

// The block is copied to the front and the rest of the image stays zero, so kConfigImageSize must
// not be smaller than the block.
Bytes ConfigImage(const ConfigBlock& block) {
    Bytes image(kConfigImageSize, 0);
    std::copy(block.begin(), block.end(), image.begin());
    return image;
}

uint16_t ConfigChecksum(const ConfigBlock& block) {
    const Bytes image = ConfigImage(block);
    // Skips the checksum's own two bytes, so the result does not depend on the old value and
    // sealing twice changes nothing.
    const uint16_t rest = WordSum16(std::span<const uint8_t>(image).subspan(2));
    // Chosen so that this word plus the rest gives kConfigSumTarget modulo 65536. If the rest is
    // one more than the target, the difference is -1 and the cast makes it 65535.
    return static_cast<uint16_t>(kConfigSumTarget - rest);
}

// Writes the same two bytes that index 0 addresses, so setting index 0 afterwards would replace
// the checksum.
void SealConfigBlock(ConfigBlock& block) {
    base::PutU16Le(block, 0, ConfigChecksum(block));
}

// Shorter input gives no block; bytes past kConfigBlockSize are ignored.
std::optional<ConfigBlock> ConfigBlockFrom(std::span<const uint8_t> bytes) {
    if (bytes.size() < kConfigBlockSize) {
        return std::nullopt;
    }
    ConfigBlock block{};
    std::copy_n(bytes.begin(), kConfigBlockSize, block.begin());
    return block;
}

// The slot must be below kUserSlots, as the offset is computed without a check. Name and password
// may fill their fields with no zero byte, so each is also limited by its size.
ConfigUser ReadConfigUser(const ConfigBlock& block, std::size_t slot) {
    const std::span<const uint8_t> entry = std::span<const uint8_t>(block).subspan(
        kUserTableOffset + kUserEntrySize * slot, kUserEntrySize);
    return {FieldText(entry.subspan(0, kUserNameSize), kUserNameSize),
            FieldText(entry.subspan(kUserNameSize, kUserPasswordSize), kUserPasswordSize),
            static_cast<int16_t>(base::ByteView(entry).U16Le(20))};
}

// Rewrites the table from the list by position; users beyond kUserSlots are ignored. The checksum
// has to be sealed afterwards.
void WriteConfigUsers(ConfigBlock& block, std::span<const ConfigUser> users) {
    for (std::size_t slot = 0; slot < kUserSlots; ++slot) {
        const std::span<uint8_t> entry = std::span<uint8_t>(block).subspan(
            kUserTableOffset + kUserEntrySize * slot, kUserEntrySize);
        if (slot < users.size()) {
            StoreText(entry.subspan(0, kUserNameSize), users[slot].name);
            StoreText(entry.subspan(kUserNameSize, kUserPasswordSize), users[slot].password);
            base::PutU16Le(entry, 20, static_cast<uint16_t>(users[slot].privilege));
        } else {
            // A slot past the end of the list loses its name, while the other bytes of the entry
            // stay as they were.
            std::fill_n(entry.begin(), kUserNameSize, uint8_t{0});
        }
    }
}

}  // namespace pv::discovery
