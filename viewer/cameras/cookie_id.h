// The client cookie of an MPEG-4 camera's web login: 15 decimal digits, the
// first 1 to 9, drawn from the system's secure random source so that no
// other client can guess it and two starts never share one.
#pragma once

#include <string>

namespace pv::viewer {

std::string CookieID();

}  // namespace pv::viewer
