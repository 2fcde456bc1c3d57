// The check of an address, mask or gateway typed for a camera, as both
// programs' address dialogs make it: not empty, four dot-separated groups of
// one to three digits (a three-digit group begins with 1 or 2) as the whole
// text, and every group 0 to 255.
#pragma once

#include <string_view>

namespace pv::common {

enum class AddressEntry {
    Valid,
    Empty,
    Malformed,  // fails the pattern or has a group above 255
};

AddressEntry CheckAddressEntry(std::string_view text);

}  // namespace pv::common
