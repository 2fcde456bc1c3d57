// Standard Base64 (alphabet A-Z a-z 0-9 + /, '=' padding, no line breaks),
// used for Basic authorization values and offered to hosts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pv::http {

std::string Base64Encode(std::string_view bytes);

// Decodes groups of four characters up to the end of the text or the first
// '='; a last group of k characters (1 to 3) gives k - 1 bytes. nullopt when
// a character outside the alphabet occurs before that point.
std::optional<std::string> Base64Decode(std::string_view text);

// The host members: the encoder takes at most 1023 characters and hands out
// at most 1024 characters of encoding; the decoder answers "ERROR" for a
// character outside the alphabet or a result above 1023 bytes, and its text
// ends at the first zero byte.
std::string Base64EnMember(std::string_view text);
std::string Base64DeMember(std::string_view text);

}  // namespace pv::http
