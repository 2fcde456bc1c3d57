// Reading the chosen camera's network, account and wireless settings into
// the wizard's working copy, per camera family: the configuration block
// (families 0 and 1), tagged commands (family 3) and the parameters of the
// camera's configuration pages (families 4 and 5). Family 2 has nothing to
// read. Runs on the UI thread; every control call blocks under the hourglass.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/ui/runtime.h"
#include "wizard/core/camera_settings.h"
#include "wizard/core/image_control_client.h"
#include "wizard/core/message_table.h"
#include "wizard/core/wizard_state.h"

namespace pv::wizard {

enum class ReadMode : std::int16_t {
    // First read of the camera chosen in the search list, at the address of
    // its search answer.
    ChosenCamera = -1,
    // Read again after the address repair, at IPAddress of the working copy.
    AfterRepair = 0,
};

// What the read works with. The control is left aimed at the camera: its
// address, MAC, found-device record, family, port and time-out, which the
// administrator login and the write rely on.
struct ReadCameraAccess {
    ImageControlClient& cam;
    ui::Runtime& runtime;
    const MessageTable& messages;
    WizardState& state;
    CameraSettings& settings;
    // Shows the address-repair choice modally; returns when the last dialog
    // of its chain has closed (IpRepairChoice then tells what was chosen).
    std::function<void()> showIpRepairChoice;
};

// The image control's family codes that the read tells apart.
inline constexpr std::int32_t kFamilyBlockUdp = 0;
inline constexpr std::int32_t kFamilyBlockHttp = 1;
inline constexpr std::int32_t kFamilyUlvond = 3;
inline constexpr std::int32_t kFamilyGoform = 4;
inline constexpr std::int32_t kFamilySystemPages = 5;

// True when the working copy holds the camera's settings. False when nothing
// usable was read: the camera did not answer (the repair choice was shown),
// a value failed (the read-failure box was shown; fields read before it keep
// their new values), or the family has nothing to read (nothing shown).
bool ReadCameraConfig(ReadCameraAccess& access, ReadMode mode);

}  // namespace pv::wizard
