/*
 * Turns a time in seconds into calendar fields in the local time zone, keeping the seconds beside
 * them.
 */
#include "viewercontrol/record/recorder_environment.h"

namespace pv::viewercontrol {

LocalMoment MomentOf(std::time_t seconds, const std::tm& broken) {
    LocalMoment m;
    m.seconds = seconds;
    // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 become 2024 and 1.
    m.year = broken.tm_year + 1900;
    m.month = broken.tm_mon + 1;
    m.day = broken.tm_mday;
    m.hour = broken.tm_hour;
    m.minute = broken.tm_min;
    m.second = broken.tm_sec;
    return m;
}

LocalMoment LocalMomentOf(std::time_t seconds) {
    std::tm local{};
    ::localtime_r(&seconds, &local);
    return MomentOf(seconds, local);
}

}  // namespace pv::viewercontrol
