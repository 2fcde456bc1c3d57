// The recording schedule on the harness over a simulated week: the clock is
// set to each quarter hour and to the second before it, and the schedule's
// tick runs there once. Each row lists the exact local instants at which
// the camera's recording started and stopped: weekdays 09:00 to 17:00,
// 22:00 to 06:00 every day, a dated entry across midnight, a window of equal
// times, an entry edited while it runs, the clock jumping forward a day,
// an unreadable entry passed over and reported once, and a recording by
// hand left alone.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>

#include "live_fixture.h"
#include "pv/viewer/core/date_text.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer::test {
namespace {

using dispatch::Variant;
using std::chrono::system_clock;

constexpr dispatch::DispId kScheduleCamStart = 0x7;
constexpr dispatch::DispId kScheduleCamStop = 0x24;
constexpr std::int32_t kWeekdays = 2 | 4 | 8 | 16 | 32;
constexpr std::int32_t kEveryDay = 127;

// A local date and time "YYYY-MM-DD HH:MM:SS" as a clock value.
system_clock::time_point Local(const std::string& text) {
    std::tm local{};
    strptime(text.c_str(), "%Y-%m-%d %H:%M:%S", &local);
    local.tm_isdst = -1;
    return system_clock::from_time_t(std::mktime(&local));
}

ScheduleEntry Weekly(std::int32_t days, const char* from, const char* to) {
    ScheduleEntry entry;
    entry.CHECK = true;
    entry.MODE = 0;
    entry.WeekOption = days;
    entry.TimeStart = from;
    entry.TimeStop = to;
    return entry;
}

ScheduleEntry Dated(const char* fromDate, const char* from, const char* toDate, const char* to) {
    ScheduleEntry entry;
    entry.CHECK = true;
    entry.MODE = 1;
    entry.DateStart = fromDate;
    entry.TimeStart = from;
    entry.DateStop = toDate;
    entry.TimeStop = to;
    return entry;
}

struct WeekRow {
    const char* what;
    std::vector<ScheduleEntry> entries;
    // "start YYYY-MM-DD HH:MM:SS" and "stop ..." in order.
    std::vector<std::string> expected;
    // Run before the tick at each instant; false skips the instant.
    std::function<bool(system_clock::time_point, CameraRecord&)> before;
};

class ScheduleTest : public LiveFixture {
protected:
    void SetUp() override {
        StartQuiet(1, [](int, CameraRecord& rec) {
            rec.Enable = true;
            rec.Protocol = 1;
        });
        for (const auto& [id, what] :
             {std::pair{kScheduleCamStart, "start "}, {kScheduleCamStop, "stop "}}) {
            CamOf(1).SetAnswer(id, [this, what = std::string(what)](const std::vector<Variant>&) {
                seen.push_back(what + LocalDateTimeText(Runtime().Now()));
                return Variant();
            });
        }
    }
    CameraRecord& Camera() { return State().Cameras(1); }
    void Use(const std::vector<ScheduleEntry>& entries) {
        CameraRecord& rec = Camera();
        for (int j = 1; j <= kScheduleEntries; ++j) {
            rec.Schedules(j) =
                j <= static_cast<int>(entries.size()) ? entries[j - 1] : ScheduleEntry{};
        }
        rec.ScheduleCount = static_cast<std::int32_t>(entries.size());
        rec.RecordMode = 2;
        seen.clear();
    }
    // One tick of the schedule at exactly `at`.
    void TickAt(system_clock::time_point at) {
        FormTimer& timer = App().Form().tmrSchedule;
        timer.SetEnabled(false);
        Runtime().SetNow(at - std::chrono::milliseconds(250));
        timer.SetEnabled(true);
        Runtime().Advance(std::chrono::milliseconds(250));
    }
    // Every quarter hour from Monday 14 December 2026 12:00 to the next
    // Monday 12:00, and the second before each. The first instant lies
    // inside the weekday windows, which start there at once.
    void Week(const std::function<bool(system_clock::time_point, CameraRecord&)>& before) {
        const system_clock::time_point from = Local("2026-12-14 12:00:00");
        for (int quarter = 0; quarter <= 7 * 96; ++quarter) {
            const system_clock::time_point mark = from + std::chrono::minutes(15 * quarter);
            for (const system_clock::time_point at : {mark - std::chrono::seconds(1), mark}) {
                if (before && !before(at, Camera())) {
                    continue;
                }
                TickAt(at);
            }
        }
    }
    void EndRecording() {
        if (Camera().IsRecording) {
            App().Services().recording->StopRecord(1);
        }
    }

    std::vector<std::string> seen;
};

TEST_F(ScheduleTest, AWeekOfWindows) {
    const WeekRow rows[] = {
        {"weekdays 09:00 to 17:00",
         {Weekly(kWeekdays, "09:00:00", "17:00:00")},
         {"start 2026-12-14 11:59:59", "stop 2026-12-14 17:00:00", "start 2026-12-15 09:00:00",
          "stop 2026-12-15 17:00:00", "start 2026-12-16 09:00:00", "stop 2026-12-16 17:00:00",
          "start 2026-12-17 09:00:00", "stop 2026-12-17 17:00:00", "start 2026-12-18 09:00:00",
          "stop 2026-12-18 17:00:00", "start 2026-12-21 09:00:00"},
         nullptr},
        {"22:00 to 06:00 every day",
         {Weekly(kEveryDay, "22:00", "06:00")},
         {"start 2026-12-14 22:00:00", "stop 2026-12-15 06:00:00", "start 2026-12-15 22:00:00",
          "stop 2026-12-16 06:00:00", "start 2026-12-16 22:00:00", "stop 2026-12-17 06:00:00",
          "start 2026-12-17 22:00:00", "stop 2026-12-18 06:00:00", "start 2026-12-18 22:00:00",
          "stop 2026-12-19 06:00:00", "start 2026-12-19 22:00:00", "stop 2026-12-20 06:00:00",
          "start 2026-12-20 22:00:00", "stop 2026-12-21 06:00:00"},
         nullptr},
        {"a dated entry across midnight",
         {Dated("2026-12-16", "23:30:00", "2026-12-17", "01:15:00")},
         {"start 2026-12-16 23:30:00", "stop 2026-12-17 01:15:00"},
         nullptr},
        {"a window of equal times", {Weekly(kEveryDay, "10:00:00", "10:00:00")}, {}, nullptr},
        {"a dated entry whose window has passed",
         {Dated("2026-12-10", "09:00:00", "2026-12-11", "09:00:00")},
         {},
         nullptr},
        {"edited while running: stops at its new stop time",
         {Weekly(kWeekdays, "09:00:00", "17:00:00")},
         {"start 2026-12-14 11:59:59", "stop 2026-12-14 17:00:00", "start 2026-12-15 09:00:00",
          "stop 2026-12-15 17:00:00", "start 2026-12-16 09:00:00", "stop 2026-12-16 13:00:00",
          "start 2026-12-17 09:00:00", "stop 2026-12-17 13:00:00", "start 2026-12-18 09:00:00",
          "stop 2026-12-18 13:00:00", "start 2026-12-21 09:00:00"},
         [](system_clock::time_point at, CameraRecord& rec) {
             if (at == Local("2026-12-16 12:00:00")) {
                 rec.Schedules(1).TimeStop = "13:00:00";
             }
             return true;
         }},
        {"the clock jumps a day forward inside a window",
         {Weekly(kWeekdays, "09:00:00", "17:00:00")},
         {"start 2026-12-14 11:59:59", "stop 2026-12-14 17:00:00", "start 2026-12-15 09:00:00",
          "stop 2026-12-16 10:00:00", "start 2026-12-16 10:14:59", "stop 2026-12-16 17:00:00",
          "start 2026-12-17 09:00:00", "stop 2026-12-17 17:00:00", "start 2026-12-18 09:00:00",
          "stop 2026-12-18 17:00:00", "start 2026-12-21 09:00:00"},
         [](system_clock::time_point at, CameraRecord&) {
             return at <= Local("2026-12-15 10:00:00") || at >= Local("2026-12-16 10:00:00");
         }},
    };
    for (const WeekRow& row : rows) {
        SCOPED_TRACE(row.what);
        Use(row.entries);
        Week(row.before);
        EXPECT_EQ(seen, row.expected);
        EXPECT_TRUE(Runtime().Boxes().empty());
        EndRecording();
    }
}

TEST_F(ScheduleTest, ADatedEntryThatRanIsLeftDisabled) {
    Use({Dated("2026-12-16", "23:30:00", "2026-12-17", "01:15:00")});
    TickAt(Local("2026-12-16 23:30:00"));
    EXPECT_TRUE(Camera().Schedules(1).CHECK);
    TickAt(Local("2026-12-17 01:15:00"));
    EXPECT_FALSE(Camera().Schedules(1).CHECK);
    EXPECT_EQ(seen,
              (std::vector<std::string>{"start 2026-12-16 23:30:00", "stop 2026-12-17 01:15:00"}));
}

TEST_F(ScheduleTest, AnUnreadableEntryIsPassedOverAndReportedOnce) {
    Use({Weekly(kEveryDay, "25:00:00", "17:00:00"), Weekly(kEveryDay, "09:00:00", "17:00:00")});
    for (const char* at : {"2026-12-15 08:00:00", "2026-12-15 09:00:00", "2026-12-15 17:00:00"}) {
        TickAt(Local(at));
    }
    EXPECT_EQ(seen,
              (std::vector<std::string>{"start 2026-12-15 09:00:00", "stop 2026-12-15 17:00:00"}));
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_NE(Runtime().Boxes()[0].prompt.find("25:00:00"), std::string::npos);
    EXPECT_EQ(Runtime().Boxes()[0].title, State().AppTitle);
    // Mended, it runs; mistyped anew, it is reported anew.
    Camera().Schedules(1).TimeStart = "26:00";
    TickAt(Local("2026-12-15 18:00:00"));
    EXPECT_EQ(Runtime().Boxes().size(), 2u);
}

TEST_F(ScheduleTest, ARecordingByHandIsNeitherTakenOverNorStopped) {
    Use({Weekly(kEveryDay, "09:00:00", "17:00:00")});
    ASSERT_TRUE(App().Services().recording->StartRecord(1, 1));
    seen.clear();
    for (const char* at : {"2026-12-15 09:00:00", "2026-12-15 12:00:00", "2026-12-15 17:00:00"}) {
        TickAt(Local(at));
    }
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(Camera().IsRecording);
    EXPECT_EQ(Camera().ActiveRecordMode, 1);
}

}  // namespace
}  // namespace pv::viewer::test
