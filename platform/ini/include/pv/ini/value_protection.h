// Protected form of values that must not be stored in clear text (camera and
// mail passwords, the operator login file). The form is reversible by anyone
// who holds the value key: it keeps passwords out of plain sight in the
// settings files, it is not a defence against someone who knows the key. The
// key is a setting; its default is the program's built-in key.
//
// Form: the marker "{PV1}" followed by lower-case hex digits of an 8-byte
// random nonce, the value XORed with a key stream, and an 8-byte check value.
// Every character of the form is printable ASCII, so it fits any INI line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pv::ini {

inline constexpr std::string_view kProtectedMarker = "{PV1}";

std::string ProtectValue(std::string_view value, std::string_view value_key);

// True when the text has the shape of a protected value.
bool IsProtectedForm(std::string_view text);

// The value behind a protected text; a text that is not in the protected
// form is a clear-text value and comes back unchanged. Empty when the text is
// in the protected form but does not open with this key (another key, or a
// damaged value).
std::optional<std::string> UnprotectValue(std::string_view text, std::string_view value_key);

}  // namespace pv::ini
