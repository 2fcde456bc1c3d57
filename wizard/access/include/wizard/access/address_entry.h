// The check of an address, mask or gateway typed for a camera: not empty,
// four dot-separated groups of one to three digits (a three-digit group
// begins with 1 or 2) as the whole text, and every group 0 to 255.
#pragma once

#include <string_view>

namespace pv::wizard {

bool IsAddressEntryValid(std::string_view text);

}  // namespace pv::wizard
