#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace pv::common {

// The single- or double-byte character set in which form encoding and the character-code
// escapes of patterns work ("ANSI code" of a character). Immutable once made, so one instance
// can serve every thread.
class AnsiCodePage {
public:
    // Windows-1252, the default code page of the helpers.
    static const AnsiCodePage& Windows1252();

    // Any code page that the C library's iconv knows by this name ("GBK", "CP936", "CP1251"...).
    // Returns null when the name is unknown.
    static std::unique_ptr<AnsiCodePage> Open(std::string_view name);

    // The code of one UTF-16 unit: 0 to 255 for a single-byte character; for a double-byte
    // character the lead byte times 256 plus the trail byte, read as a signed 16-bit value (so
    // negative); 63 (the question mark) when the code page cannot represent the character.
    std::int16_t Asc(char16_t ch) const { return encode_[ch]; }

    // The character of a single-byte code.
    char16_t Chr(std::uint8_t code) const { return decode_[code]; }

private:
    AnsiCodePage();

    std::vector<std::int16_t> encode_;  // 65536 entries
    std::array<char16_t, 256> decode_{};
};

}  // namespace pv::common
