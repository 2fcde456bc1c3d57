// The one text form of a local date and time that the viewer shows (the
// event lists, their files and the clock): "YYYY-MM-DD HH:MM:SS".
#pragma once

#include <chrono>
#include <string>

namespace pv::viewer {

std::string LocalDateTimeText(std::chrono::system_clock::time_point when);

}  // namespace pv::viewer
