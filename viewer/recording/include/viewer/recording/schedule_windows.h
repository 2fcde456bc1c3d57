// The windows of a recording schedule entry, as pure calendar arithmetic on
// local time. A weekly entry opens on each of its weekdays at its start time
// and closes at its stop time, on the next day when the stop time lies
// before the start time; a date entry opens once, on its start date at its
// start time, and closes on its stop date at its stop time. A window whose
// stop is not after its start never opens. Times are counted in whole local
// seconds since 1970-01-01 00:00 local time.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "pv/viewer/core/camera_record.h"

namespace pv::viewer {

// A local day number: days since 1970-01-01.
using LocalDay = std::int64_t;

struct LocalMoment {
    LocalDay day = 0;
    std::int32_t second = 0;  // of the day, 0 to 86399
    std::int64_t Seconds() const { return day * 86400 + second; }
};

// The local date and time of `when`, cut to the second.
LocalMoment ToLocalMoment(DateTime when);

// A stored time of day ("HH:MM:SS" or "HH:MM", surrounding blanks allowed)
// as seconds since midnight; nothing when it cannot be read.
std::optional<std::int32_t> ParseTimeOfDay(std::string_view text);
// A stored date ("YYYY-MM-DD") as a local day number; nothing when it cannot
// be read or is no calendar day.
std::optional<LocalDay> ParseDate(std::string_view text);

struct ScheduleWindow {
    LocalDay startDay = 0;    // the day it opens on: the occurrence's name
    std::int64_t opens = 0;   // local seconds
    std::int64_t closes = 0;  // local seconds, the first second outside it
};

// What the engine needs of an entry at a moment.
struct EntryWindows {
    bool readable = true;  // false: a stored time or date cannot be read
    // The occurrence whose window holds the moment.
    std::optional<ScheduleWindow> current;
};

// The occurrence of `entry` that holds `now`, if any.
EntryWindows WindowAt(const ScheduleEntry& entry, const LocalMoment& now);
// The window of the occurrence that opened on `startDay`, with the entry's
// times as they are now (an entry edited while it runs closes at its new
// stop time); nothing when the texts cannot be read.
std::optional<ScheduleWindow> WindowOpenedOn(const ScheduleEntry& entry, LocalDay startDay);

}  // namespace pv::viewer
