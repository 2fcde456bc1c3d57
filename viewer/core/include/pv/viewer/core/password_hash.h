// The operator password is only ever compared, so the login file keeps a
// salted, slow hash of it (the system's crypt with a fresh random salt, the
// strongest method it offers) and never the password itself.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pv::viewer {

// A new hash of the password with a fresh salt; empty when the system could
// make none (no randomness, no hashing method).
std::optional<std::string> HashPassword(std::string_view password);

// True when the text has the form of a hash that HashPassword makes.
bool IsPasswordHash(std::string_view text);

// True when the password is the one behind the hash. Compares in constant
// time; a text that is no hash never matches.
bool VerifyPassword(std::string_view password, std::string_view hash);

}  // namespace pv::viewer
