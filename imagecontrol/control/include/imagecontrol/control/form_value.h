// A text as a field value of the cameras' web forms ("a=1&b=2"): form-encoded
// by the suite's one form encoder (pv/common/text_helpers.h), so that "&",
// "=", blanks and the like arrive as typed and add no field of their own.
//
// The host programs hand the Ulvond login token over already form-encoded
// (they encode the viewer control's credential text before the login); its
// escapes ("%" and two hexadecimal digits) and its "+" for a blank are kept
// as they are, so such a text reaches the camera encoded once, as before.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pv::imagecontrol {

// The text for a form field; nothing for a text longer than a request can
// carry (1023 bytes).
std::optional<std::string> FormFieldValue(std::string_view text);

}  // namespace pv::imagecontrol
