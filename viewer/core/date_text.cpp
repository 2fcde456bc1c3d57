/*
 * Formats a time point as local date and time text, dropping fractions of a second.
 */
#include "pv/viewer/core/date_text.h"

#include <ctime>

namespace pv::viewer {

std::string LocalDateTimeText(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    // localtime_r fills our own struct, so threads do not share a result.
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

}  // namespace pv::viewer
