// The image control's Base64 members, on the one Base64 of pv/base/base64.h.
#pragma once

#include <string>
#include <string_view>

namespace pv::http {

// The host members: the encoder takes at most 1023 characters and hands out
// at most 1024 characters of encoding; the decoder answers "ERROR" for a
// character outside the alphabet or a result above 1023 bytes, and its text
// ends at the first zero byte.
std::string Base64EnMember(std::string_view text);
std::string Base64DeMember(std::string_view text);

}  // namespace pv::http
