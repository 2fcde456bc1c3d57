// The schedule's calendar arithmetic as tables: stored times and dates read
// or refused, and which occurrence of an entry holds a moment (weekdays,
// windows over midnight, dated windows, empty windows).
#include <gtest/gtest.h>

#include "viewer/recording/schedule_windows.h"

namespace pv::viewer {
namespace {

// Times come back as seconds after midnight, 0 to 86399, so 6:05 is 6 * 3600 + 5 * 60 = 21900. The
// seconds may be left out, the hour may have one digit, and outer blanks are ignored.
TEST(ScheduleTexts, TimesAndDatesAreReadOrRefused) {
    EXPECT_EQ(ParseTimeOfDay("09:00:00"), 9 * 3600);
    EXPECT_EQ(ParseTimeOfDay(" 23:59:59 "), 86399);
    EXPECT_EQ(ParseTimeOfDay("6:05"), 6 * 3600 + 5 * 60);
    EXPECT_EQ(ParseTimeOfDay("00:00"), 0);
    // A refused text gives an empty optional and not 0, since 0 is midnight and a valid time.
    // 24:00:00 is refused too, so a window's stop at midnight is written 00:00.
    for (const char* bad : {"", "24:00:00", "12:60", "12:00:60", "12", "12:", "1200", "12:00:00 PM",
                            "-1:00", "12:00:00:00", "ab:cd"}) {
        EXPECT_EQ(ParseTimeOfDay(bad), std::nullopt) << bad;
    }
    // Day numbers count from 1970-01-01.
    EXPECT_EQ(ParseDate("1970-01-02"), 1);
    EXPECT_EQ(ParseDate("2026-12-14"), ParseDate("2026-12-13").value() + 1);
    // 2028 is a leap year: from 28 February over the 29th to 1 March is two days.
    EXPECT_EQ(ParseDate("2028-03-01").value() - ParseDate("2028-02-28").value(), 2);
    // 2026-02-30 has the right shape but names no real day; it is refused, not rolled over into
    // March.
    for (const char* bad :
         {"", "2026-02-30", "2026-13-01", "2026/12/14", "14.12.2026", "2026-12-14x", "2026-12"}) {
        EXPECT_EQ(ParseDate(bad), std::nullopt) << bad;
    }
}

// Weekly rows leave both dates empty, and dated rows pass 0 for the weekdays.
ScheduleEntry Entry(std::int32_t mode, std::int32_t days, const char* from, const char* to,
                    const char* fromDate = "", const char* toDate = "") {
    ScheduleEntry entry;
    entry.CHECK = true;
    entry.MODE = mode;
    entry.WeekOption = days;
    entry.TimeStart = from;
    entry.TimeStop = to;
    entry.DateStart = fromDate;
    entry.DateStop = toDate;
    return entry;
}

TEST(ScheduleWindows, TheOccurrenceThatHoldsAMoment) {
    const LocalDay monday = ParseDate("2026-12-14").value();
    // Weekday bits start with Sunday as 1, so Monday is 2 and Saturday 64.
    constexpr std::int32_t kMonday = 2;
    struct Case {
        const char* what;
        ScheduleEntry entry;
        LocalDay day;
        std::int32_t second;
        std::optional<LocalDay> openedOn;  // nothing: no window holds it
    };
    // A window holds its opening second but not its closing one. One that crosses midnight belongs
    // to the day it opened: Monday 22-06 holds Tuesday 05:59:59, while Monday 02:00 would need
    // Sunday's bit.
    const Case cases[] = {
        {"Monday 09-17 at 09:00:00", Entry(0, kMonday, "09:00", "17:00"), monday, 9 * 3600, monday},
        {"Monday 09-17 a second before", Entry(0, kMonday, "09:00", "17:00"), monday, 9 * 3600 - 1,
         std::nullopt},
        {"Monday 09-17 at its stop", Entry(0, kMonday, "09:00", "17:00"), monday, 17 * 3600,
         std::nullopt},
        {"Monday 09-17 on Tuesday", Entry(0, kMonday, "09:00", "17:00"), monday + 1, 10 * 3600,
         std::nullopt},
        {"Monday 22-06 on Tuesday 05:59:59", Entry(0, kMonday, "22:00", "06:00"), monday + 1,
         6 * 3600 - 1, monday},
        {"Monday 22-06 on Monday 02:00", Entry(0, kMonday, "22:00", "06:00"), monday, 2 * 3600,
         std::nullopt},
        {"Monday 22-06 on Tuesday 22:00", Entry(0, kMonday, "22:00", "06:00"), monday + 1,
         22 * 3600, std::nullopt},
        {"Saturday and Sunday 22-06 on Sunday 01:00", Entry(0, 1 | 64, "22:00", "06:00"),
         monday - 1, 3600, monday - 2},
        {"equal times", Entry(0, 127, "10:00", "10:00"), monday, 10 * 3600, std::nullopt},
        {"dated, inside on its stop day", Entry(1, 0, "23:30", "01:15", "2026-12-16", "2026-12-17"),
         monday + 3, 3600, monday + 2},
        {"dated, before its start", Entry(1, 0, "23:30", "01:15", "2026-12-16", "2026-12-17"),
         monday + 2, 23 * 3600, std::nullopt},
        {"dated, stop before start", Entry(1, 0, "10:00", "09:00", "2026-12-16", "2026-12-16"),
         monday + 2, 9 * 3600 + 1800, std::nullopt},
        {"another mode", Entry(2, 127, "00:00", "23:59"), monday, 3600, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalMoment now;
        now.day = c.day;
        now.second = c.second;
        const EntryWindows windows = WindowAt(c.entry, now);
        // Equal times, reversed dates and an unknown mode still count as readable; they just yield
        // no window.
        EXPECT_TRUE(windows.readable);
        ASSERT_EQ(windows.current.has_value(), c.openedOn.has_value());
        if (c.openedOn) {
            EXPECT_EQ(windows.current->startDay, *c.openedOn);
            // Looking the window up by its opening day alone must give the same closing moment as
            // finding it from a moment inside it.
            const std::optional<ScheduleWindow> again = WindowOpenedOn(c.entry, *c.openedOn);
            ASSERT_TRUE(again.has_value());
            EXPECT_EQ(again->closes, windows.current->closes);
        }
    }
    LocalMoment now;
    now.day = monday;
    EXPECT_FALSE(WindowAt(Entry(0, 127, "09:00", "9h"), now).readable);
    // A missing date makes an entry unreadable in mode 1, while the weekly rows above have no
    // dates and are readable.
    EXPECT_FALSE(WindowAt(Entry(1, 0, "09:00", "10:00", "2026-12-14", ""), now).readable);
}

}  // namespace
}  // namespace pv::viewer
