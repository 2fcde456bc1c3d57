// The results the image control's members give as numbers: a member that
// did its work returns -1 (the host's True), one that failed 0 (False).
#pragma once

#include <cstdint>

namespace pv::imagecontrol {

inline constexpr int32_t kDone = -1;
inline constexpr int32_t kFailed = 0;

}  // namespace pv::imagecontrol
