// The SMTP client's fixed trace texts go to the image control's debug
// output.
#pragma once

#include <string_view>

namespace pv::mail::detail {

void SmtpTrace(std::string_view text);

}  // namespace pv::mail::detail
