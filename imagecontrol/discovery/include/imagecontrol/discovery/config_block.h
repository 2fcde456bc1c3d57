// The camera's configuration block: 4786 bytes that cameras of families 0, 1
// and 2 keep their settings in, read and written whole, and inspected and
// changed here field by field through the numeric indexes that the host
// programs use as a fixed contract.
//
// All numbers are little-endian. On the wire the block travels zero-padded
// to 8192 bytes; its first word is a checksum that makes the 4096 words of
// that image sum to 0x55AA.
//
// Three selectors kept beside the block pick entries of its two arrays:
// A (index 17) an entry of the 64-entry user table at 428 (22 bytes each),
// B (index 23) an entry of the 2-entry array at 1912 (204 bytes each), and C
// (index 66) one of the two words at offset 200 of entry B. A selector
// outside its array picks nothing: its fields then read nothing and take
// nothing, so no selector value reaches past its array.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "imagecontrol/discovery/config_pages.h"
#include "imagecontrol/discovery/datagram_bytes.h"

namespace pv::discovery {

inline constexpr std::size_t kConfigImageSize = 8192;
inline constexpr uint16_t kConfigSumTarget = 0x55AA;

using ConfigBlock = std::array<uint8_t, kConfigBlockSize>;

struct ConfigSelectors {
    int16_t A = 0;
    int16_t B = 0;
    int16_t C = 0;
};

// The user table of the block: 64 entries of a 12-byte name, an 8-byte
// password and a 16-bit privilege.
inline constexpr std::size_t kUserTableOffset = 428;
inline constexpr std::size_t kUserEntrySize = 22;
inline constexpr std::size_t kUserSlots = 64;
inline constexpr std::size_t kUserNameSize = 12;
inline constexpr std::size_t kUserPasswordSize = 8;

enum class ConfigForm {
    I16,      // numeric, widened with sign
    U16,      // numeric, widened without
    I32,      // numeric, 32 bits
    Text,     // zero-padded text of the field's width
    Ipv4,     // "%u.%u.%u.%u"
    Mac,      // "%u.%u.%u.%u.%u.%u"
    HexKey,   // the bytes up to the first zero as "%02X" each
    LongText  // a 140-byte field whose text reads as its first 64 bytes
};

// Where an index's field lies: its form, offset and width; a selector's own
// value has kind Selector.
struct ConfigField {
    enum Kind { Field, Selector, Nothing } kind = Nothing;
    ConfigForm form = ConfigForm::I16;
    std::size_t offset = 0;
    std::size_t width = 0;
    bool setOnly = false;
    char selector = 0;  // 'A', 'B' or 'C' for kind Selector
};

// The field of an index with the selectors as they are. Unlisted indexes
// (63, 76 to 79, above 84, negative) and entries picked by a selector
// outside its array are Nothing.
ConfigField ConfigFieldOf(int32_t index, const ConfigSelectors& selectors);

// True for the indexes that SetConfigValue refuses: 76 to 79 and above 84.
bool IsRefusedConfigIndex(int32_t index);
// True when SetConfigValue reads the value as a text (text, address, MAC
// and key fields), false for numeric fields and selectors.
bool TakesConfigText(int32_t index);

// GetConfigValue: the numeric field of the index, nullopt when it has none.
std::optional<int32_t> GetConfigNumber(const ConfigBlock& block, const ConfigSelectors& selectors,
                                       int32_t index);
// GetConfigValueBSTR: the text form of indexes 35 to 84, nullopt when the
// index has none.
std::optional<std::string> GetConfigText(const ConfigBlock& block, const ConfigSelectors& selectors,
                                         int32_t index);

enum class ConfigSetResult { Done, Partial, Refused };

// SetConfigValue with a number: 16 bits stored (32 for the 32-bit fields).
// An index with a text form is left unchanged.
ConfigSetResult SetConfigNumber(ConfigBlock& block, ConfigSelectors& selectors, int32_t index,
                                int32_t value);
// SetConfigValue with a text: cut to the field; an empty text clears it. A
// MAC text with a part above 255 stores the parts before it and gives
// Partial; an address text that is no address leaves the field as it was.
ConfigSetResult SetConfigText(ConfigBlock& block, ConfigSelectors& selectors, int32_t index,
                              std::string_view text);

// The block zero-padded to 8192 bytes.
Bytes ConfigImage(const ConfigBlock& block);
// The checksum the first word takes so that the image's words sum to 0x55AA.
uint16_t ConfigChecksum(const ConfigBlock& block);
// Stores the checksum in the first word.
void SealConfigBlock(ConfigBlock& block);
// A block from the first 4786 bytes of `bytes`; nullopt when fewer came.
std::optional<ConfigBlock> ConfigBlockFrom(std::span<const uint8_t> bytes);

// One user entry of the block's table.
struct ConfigUser {
    std::string name;
    std::string password;
    int16_t privilege = 0;
};
ConfigUser ReadConfigUser(const ConfigBlock& block, std::size_t slot);
// Writes `users` into slots 0.. and clears the name of every further slot.
void WriteConfigUsers(ConfigBlock& block, std::span<const ConfigUser> users);

}  // namespace pv::discovery
