// The wait for a restarted camera at CameraSettings.IPAddress: up to 50
// pings, the window pumped for 2 s after each unanswered one. RebootAnswered
// becomes -1 at the first answer, 0 when none came. A ping that cannot be
// made at all shows its error and leaves RebootAnswered as it was.
#pragma once

#include "wizard/access/repair_context.h"

namespace pv::wizard {

inline constexpr int kRebootPings = 50;
inline constexpr ui::Milliseconds kRebootPingPause{2000};

void WaitForReboot(RepairContext& context);

}  // namespace pv::wizard
