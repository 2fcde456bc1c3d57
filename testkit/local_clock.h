// A moment given by its local date and time fields, for tests of what the
// programs write as local dates and times.
#pragma once

#include <chrono>
#include <ctime>

namespace pv::testkit {

inline std::chrono::system_clock::time_point LocalClock(int year, int month, int day, int hour,
                                                        int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    local.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&local));
}

}  // namespace pv::testkit
