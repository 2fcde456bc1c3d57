/*
 * Turns the date and time texts of a schedule entry into windows that can be compared with the
 * current local moment. Texts are parsed strictly into day numbers and seconds of the day, and a
 * window is built from them on a scale of 86400 seconds per local day, counted from 1970-01-01.
 * WindowAt finds the window that holds a moment, so that a recording can start; WindowOpenedOn
 * rebuilds the window of a known start day, so that it can be stopped. Windows include their
 * opening second and exclude their closing one.
 */
#include "viewer/recording/schedule_windows.h"

#include <charconv>
#include <chrono>
#include <ctime>

namespace pv::viewer {

namespace {

constexpr std::int64_t kDaySeconds = 86400;
constexpr std::int32_t kWeekly = 0;
constexpr std::int32_t kByDate = 1;

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Reads a number of 1 to `maxDigits` digits from `text` at `at`; moves `at`.
std::optional<int> Number(std::string_view text, std::size_t& at, std::size_t maxDigits) {
    // At most maxDigits digits are taken and the rest is left for the caller: "123" with a limit
    // of 2 gives 12 and leaves "3", which then fails the separator or end-of-text check. When no
    // digit is found, `at` does not move.
    std::size_t end = at;
    while (end < text.size() && end - at < maxDigits && text[end] >= '0' && text[end] <= '9') {
        ++end;
    }
    if (end == at) {
        return std::nullopt;
    }
    int value = 0;
    std::from_chars(text.data() + at, text.data() + end, value);
    at = end;
    return value;
}

// Steps over the separator if it is next; otherwise `at` stays put, which lets ParseTimeOfDay
// treat the seconds as optional.
bool Expect(std::string_view text, std::size_t& at, char separator) {
    if (at < text.size() && text[at] == separator) {
        ++at;
        return true;
    }
    return false;
}

// Weekday bit of a local day: Sunday 1 .. Saturday 64.
std::int32_t WeekdayBit(LocalDay day) {
    // 1970-01-01 was a Thursday (4).
    const auto weekday = ((day % 7) + 7 + 4) % 7;
    return 1 << weekday;
}

struct EntryTimes {
    std::int32_t start = 0;
    std::int32_t stop = 0;
};

std::optional<EntryTimes> TimesOf(const ScheduleEntry& entry) {
    const std::optional<std::int32_t> start = ParseTimeOfDay(entry.TimeStart);
    const std::optional<std::int32_t> stop = ParseTimeOfDay(entry.TimeStop);
    if (!start || !stop) {
        return std::nullopt;
    }
    return EntryTimes{*start, *stop};
}

// For day 10, 22:00 to 06:00 opens at 864000 + 79200 = 943200 and closes at 864000 + 21600 + 86400
// = 972000. Equal start and stop times give an empty window that holds no moment.
ScheduleWindow WeeklyWindow(const EntryTimes& times, LocalDay day) {
    const std::int64_t opens = day * kDaySeconds + times.start;
    std::int64_t closes = day * kDaySeconds + times.stop;
    if (times.stop < times.start) {
        closes += kDaySeconds;  // over midnight: closes on the next day
    }
    return {day, opens, closes};
}

}  // namespace

LocalMoment ToLocalMoment(DateTime when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    // The local calendar date is counted as if it were UTC, so day numbers match those of
    // ParseDate and a daylight saving change does not shift them. tm_year counts from 1900 and
    // tm_mon from 0.
    const std::chrono::year_month_day date{std::chrono::year{local.tm_year + 1900},
                                           std::chrono::month{unsigned(local.tm_mon + 1)},
                                           std::chrono::day{unsigned(local.tm_mday)}};
    LocalMoment moment;
    moment.day = std::chrono::sys_days(date).time_since_epoch().count();
    moment.second = local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
    return moment;
}

// Accepts H:MM or H:MM:SS with one or two digits per part, so "8:05" gives 8 * 3600 + 5 * 60 =
// 29100. Trailing text is refused, and so is "24:00": the latest time is 23:59:59, or 86399.
std::optional<std::int32_t> ParseTimeOfDay(std::string_view text) {
    text = Trimmed(text);
    std::size_t at = 0;
    const std::optional<int> hour = Number(text, at, 2);
    if (!hour || !Expect(text, at, ':')) {
        return std::nullopt;
    }
    const std::optional<int> minute = Number(text, at, 2);
    if (!minute) {
        return std::nullopt;
    }
    int second = 0;
    if (Expect(text, at, ':')) {
        const std::optional<int> read = Number(text, at, 2);
        if (!read) {
            return std::nullopt;
        }
        second = *read;
    }
    if (at != text.size() || *hour > 23 || *minute > 59 || second > 59) {
        return std::nullopt;
    }
    return *hour * 3600 + *minute * 60 + second;
}

std::optional<LocalDay> ParseDate(std::string_view text) {
    text = Trimmed(text);
    std::size_t at = 0;
    const std::optional<int> year = Number(text, at, 4);
    if (!year || !Expect(text, at, '-')) {
        return std::nullopt;
    }
    const std::optional<int> month = Number(text, at, 2);
    if (!month || !Expect(text, at, '-')) {
        return std::nullopt;
    }
    const std::optional<int> day = Number(text, at, 2);
    if (!day || at != text.size()) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year{*year},
                                           std::chrono::month{unsigned(*month)},
                                           std::chrono::day{unsigned(*day)}};
    // The digits alone allow dates such as 2023-02-30; ok() refuses them before the conversion to
    // a day number.
    if (!date.ok()) {
        return std::nullopt;
    }
    return std::chrono::sys_days(date).time_since_epoch().count();
}

std::optional<ScheduleWindow> WindowOpenedOn(const ScheduleEntry& entry, LocalDay startDay) {
    const std::optional<EntryTimes> times = TimesOf(entry);
    if (!times) {
        return std::nullopt;
    }
    // DateStart is not read here, since the caller supplies the start day. The stop texts are read
    // as they stand now, so a changed stop time also moves the close of a running recording.
    if (entry.MODE == kByDate) {
        const std::optional<LocalDay> stopDay = ParseDate(entry.DateStop);
        if (!stopDay) {
            return std::nullopt;
        }
        return ScheduleWindow{startDay, startDay * kDaySeconds + times->start,
                              *stopDay * kDaySeconds + times->stop};
    }
    return WeeklyWindow(*times, startDay);
}

EntryWindows WindowAt(const ScheduleEntry& entry, const LocalMoment& now) {
    EntryWindows result;
    const std::optional<EntryTimes> times = TimesOf(entry);
    if (!times) {
        result.readable = false;
        return result;
    }
    const std::int64_t moment = now.Seconds();
    auto holds = [moment](const ScheduleWindow& window) {
        return window.opens <= moment && moment < window.closes;
    };
    if (entry.MODE == kByDate) {
        const std::optional<LocalDay> startDay = ParseDate(entry.DateStart);
        const std::optional<LocalDay> stopDay = ParseDate(entry.DateStop);
        // Both dates must parse even if one would already rule the window out; this keeps an
        // unreadable entry distinct from one that is merely not due.
        if (!startDay || !stopDay) {
            result.readable = false;
            return result;
        }
        const ScheduleWindow window{*startDay, *startDay * kDaySeconds + times->start,
                                    *stopDay * kDaySeconds + times->stop};
        if (holds(window)) {
            result.current = window;
        }
        return result;
    }
    if (entry.MODE != kWeekly) {
        return result;
    }
    // A window is shorter than a day: only today's and yesterday's can hold
    // the moment.
    for (const LocalDay day : {now.day, now.day - 1}) {
        // The weekday tested is the one the window opens on. At 02:00 on Tuesday, a 22:00 to 06:00
        // entry set for Monday is found through yesterday's bit, whether or not Tuesday is set.
        if ((entry.WeekOption & WeekdayBit(day)) == 0) {
            continue;
        }
        const ScheduleWindow window = WeeklyWindow(*times, day);
        if (holds(window)) {
            result.current = window;
            return result;
        }
    }
    return result;
}

}  // namespace pv::viewer
