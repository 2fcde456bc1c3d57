// The wizard's program-wide variables: the chosen camera, the outcome of the
// address repair, the reboot wait's answer, whether Config.ini was there at
// start, and the program's folder. Booleans follow the suite's 16-bit
// convention (-1 true, 0 false). UI thread only.
#pragma once

#include <cstdint>
#include <filesystem>

namespace pv::wizard {

// What the address repair dialogs ended with.
enum IpRepairOutcome : std::int16_t {
    kRepairNone = 0,          // none, or cancelled
    kRepairFreeAddress = 1,   // search a free address
    kRepairTypedAddress = 2,  // type an address
};

struct WizardState {
    std::int32_t SelectedCamera = 0;  // 1-based row of the search list; 0 none
    std::int16_t IpRepairChoice = kRepairNone;
    std::int16_t RebootAnswered = 0;
    std::int16_t ConfigIniPresent = 0;
    std::filesystem::path AppFolder;
};

}  // namespace pv::wizard
