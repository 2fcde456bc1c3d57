// The wizard's program-wide variables: the chosen camera, the outcome of the
// address repair, the reboot wait's answer, whether Config.ini was there at
// start, and the program's folder. UI thread only.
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
    bool RebootAnswered = false;
    bool ConfigIniPresent = false;
    std::filesystem::path AppFolder;
};

}  // namespace pv::wizard
