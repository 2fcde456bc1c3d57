// The three forms of the newer wireless page and its keys page: the camera
// families keep their wireless settings with different codes and offer
// different choices.
#pragma once

namespace pv::wizard {

enum class WirelessForm {
    Family3,     // family 3
    Family5,     // family 5
    Families01,  // families 0 and 1 whose configuration offers WPA
};

}  // namespace pv::wizard
