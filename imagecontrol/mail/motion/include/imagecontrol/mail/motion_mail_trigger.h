// When a frame that the motion test marked for mail sends one: while no
// motion mail is in progress, and when none was triggered yet (0) or at
// least `intervalSeconds` whole seconds have passed since the last trigger.
// Motion during a mail or inside the interval is not queued.
#pragma once

#include <cstdint>

namespace pv::mail {

bool MotionMailDue(bool mailIdle, int64_t lastMailTime, int32_t intervalSeconds, int64_t now);

}  // namespace pv::mail
