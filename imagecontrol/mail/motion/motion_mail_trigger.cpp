/*
 * Decides from the caller's values alone whether a motion mail may start.
 */
#include "imagecontrol/mail/motion_mail_trigger.h"

namespace pv::mail {

bool MotionMailDue(bool mailIdle, int64_t lastMailTime, int32_t intervalSeconds, int64_t now) {
    if (!mailIdle) {
        return false;
    }
    // With an interval of 60, 59 seconds are too few and 60 suffice.
    return lastMailTime == 0 || now - lastMailTime > static_cast<int64_t>(intervalSeconds) - 1;
}

}  // namespace pv::mail
