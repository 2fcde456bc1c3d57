// Standard Base64 (alphabet A-Z a-z 0-9 + /, '=' padding, no line breaks):
// Basic authorization values, mail attachments, the controls' members.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pv::base {

std::string Base64Encode(std::string_view bytes);

// Decodes groups of four characters up to the end of the text or the first
// '='; a last group of k characters (1 to 3) gives k - 1 bytes. nullopt when
// a character outside the alphabet occurs before that point.
std::optional<std::string> Base64Decode(std::string_view text);

}  // namespace pv::base
