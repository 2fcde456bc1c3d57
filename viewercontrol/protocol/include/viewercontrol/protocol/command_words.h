// The command words the control sends on its TCP channels: always exactly
// 64 bytes, an ASCII text followed by zero bytes (a text of 64 characters
// has no terminator).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pv::viewercontrol {

inline constexpr std::size_t kCommandWordSize = 64;
using CommandWord = std::array<uint8_t, kCommandWordSize>;

// The login carries at most this many characters of the encoded credential
// text; with 48 the word is exactly 64 bytes of text.
inline constexpr std::size_t kMaxLoginCharacters = 48;
// A client cookie has at most this many characters.
inline constexpr std::size_t kMaxClientCookie = 18;

// The control channel's first word: "KORVAND_INIT" without a login, else
// "KORVAND_INIT#<n>#<text>" with n the number of characters carried (the
// first n of the encoded text, at most 48). The characters are carried as
// they are, a zero byte among them included, so the count always matches.
CommandWord InitWord(bool login, std::string_view encodedCredential);

// The stream channel's first word: "KORVAND_START#<cookie>#<audio>#1#<keep-alive>".
// The cookie must not be longer than kMaxClientCookie.
CommandWord StartWord(std::string_view clientCookie, bool audioOn, bool keepAlive);

// "KORVAND_KEEP_ALIVE", sent on the stream channel while pictures arrive.
CommandWord KeepAliveWord();

}  // namespace pv::viewercontrol
