// How the wizard judges the texts a camera's configuration reader hands back:
// the image control answers "ERROR" for a command without reply or a
// parameter the camera's page lacks; numbers must be whole decimal numbers;
// a name server must be a dotted IPv4 address.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pv::wizard {

inline constexpr std::string_view kFailedReply = "ERROR";

bool IsFailedReply(std::string_view reply);

// The reply as a 32-bit number: optional blanks around an optional sign and
// decimal digits. nullopt for anything else (an empty text included) and for
// a number out of range.
std::optional<std::int32_t> NumberOfReply(std::string_view reply);

// The reply when it is a dotted IPv4 address ("192.168.0.1"), else the empty
// text: a name server the camera does not hold never reaches a page as
// "ERROR" or as some other word.
std::string AddressOrEmpty(std::string_view reply);

// A Boolean as the suite's texts write it: "True" or "False".
std::string BooleanText(bool value);

}  // namespace pv::wizard
