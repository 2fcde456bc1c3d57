// The apply of the schedule page on the harness: the list's rows become the
// entries of the camera the page shows (mode by the date tab's caption, the
// weekday mask by the day boxes' captions, the check box), a row listed from
// a stored entry carries that entry's run state and the running entry's
// number, a new row starts idle, and the engine runs what was applied.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>

#include <ctime>

#include "live_fixture.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tabs.h"
#include "viewer/core/forms/keyed_tree.h"

namespace pv::viewer::test {
namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

ScheduleEntry Ran(bool started, bool done, std::int64_t day) {
    ScheduleEntry entry;
    entry.CHECK = true;
    entry.MODE = 0;
    entry.WeekOption = 2;
    entry.TimeStart = "08:00:00";
    entry.TimeStop = "09:00:00";
    entry.Started = started;
    entry.Done = done;
    entry.OccurrenceDay = day;
    return entry;
}

class ScheduleApplyTest : public LiveFixture {
protected:
    void SetUp() override {
        StartQuiet(2, nullptr);
        for (int k = 1; k <= 7; ++k) {
            Form().ControlAs<QCheckBox>("chkWeekDay", k).setText(kDays[k - 1]);
        }
        QComboBox& cameras = Form().ControlAs<QComboBox>("cboScheduleSetting");
        cameras.addItems({"camera 1", "camera 2"});
        cameras.setCurrentIndex(1);
        App().Context().window.PageCamera = 2;
    }
    const frmMain& Form() { return App().Form(); }
    QTreeWidget& List() {
        auto& list = Form().ControlAs<QTreeWidget>("ListViewSchedule");
        list.setColumnCount(7);
        return list;
    }
    static constexpr int kDated = 1;
    static constexpr int kWeekly = 0;
    QString DateMode() { return Form().ControlAs<KeyedTabs>("tabAddSchedule").tabText(0); }
    QString WeekMode() { return Form().ControlAs<KeyedTabs>("tabAddSchedule").tabText(1); }
    // A row as the page lists it: its mode (1 dated, 0 weekly) with the
    // tab's caption, the dates and times, the day column, the check box and
    // the entry it was listed from.
    void AddRow(int mode, const QStringList& texts, bool checked, int tag) {
        auto* row = new QTreeWidgetItem(&List());
        row->setText(0, QString::number(List().topLevelItemCount()));
        row->setText(1, mode == kDated ? DateMode() : WeekMode());
        row->setData(0, kRowModeRole, mode);
        for (int c = 0; c < texts.size(); ++c) {
            row->setText(c + 2, texts[c]);
        }
        row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
        row->setData(0, kRowTagRole, tag);
    }
    CameraRecord& Camera() { return State().Cameras(2); }
    bool Apply() { return App().Services().recording->ApplySchedule(); }
};

TEST_F(ScheduleApplyTest, EachRowKeepsItsModeWhenBothTabsReadTheSame) {
    // Both captions missing from the language file read the same.
    auto& tabs = Form().ControlAs<KeyedTabs>("tabAddSchedule");
    tabs.setTabText(0, "");
    tabs.setTabText(1, "");
    CameraRecord& rec = Camera();
    AddRow(kWeekly, {"", "08:00:00", "", "09:00:00", "Mon"}, true, 0);
    AddRow(kDated, {"2026-12-24", "22:00:00", "2026-12-25", "06:00:00", ""}, true, 0);
    EXPECT_TRUE(Apply());
    ASSERT_EQ(rec.ScheduleCount, 2);
    EXPECT_EQ(rec.Schedules(1).MODE, 0);
    EXPECT_EQ(rec.Schedules(1).WeekOption, 2);
    EXPECT_EQ(rec.Schedules(2).MODE, 1);
    EXPECT_EQ(rec.Schedules(2).DateStart, "2026-12-24");
}

TEST_F(ScheduleApplyTest, RowsBecomeEntriesAndKeepTheirRunState) {
    ASSERT_NE(DateMode(), WeekMode());
    CameraRecord& rec = Camera();
    rec.ScheduleCount = 5;
    rec.Schedules(1) = Ran(true, true, 100);
    rec.Schedules(2) = Ran(true, false, 200);  // running
    rec.Schedules(3) = Ran(true, true, 300);
    const ScheduleEntry fourth = Ran(false, false, 400);
    const ScheduleEntry fifth = Ran(true, false, 500);
    rec.Schedules(4) = fourth;
    rec.Schedules(5) = fifth;
    rec.ActiveSchedule = 2;
    // Row 1 of the list was deleted; a row was added at the end.
    AddRow(kDated, {"2026-12-24", "22:00:00", "2026-12-25", "06:00:00", "Mon"}, true, 2);
    AddRow(kWeekly, {"", "09:00:00", "", "17:00:00", "Mon Wed Fri "}, false, 3);
    AddRow(kWeekly, {"", "22:00", "", "06:00", "Sun mon Sat"}, true, 0);

    EXPECT_TRUE(Apply());
    EXPECT_EQ(rec.ScheduleCount, 3);
    EXPECT_EQ(rec.ActiveSchedule, 1);

    ScheduleEntry dated;
    dated.CHECK = true;
    dated.MODE = 1;
    dated.DateStart = "2026-12-24";
    dated.TimeStart = "22:00:00";
    dated.DateStop = "2026-12-25";
    dated.TimeStop = "06:00:00";
    dated.WeekOption = 0;  // a dated row has no days, whatever its column says
    dated.Started = true;
    dated.Done = false;
    dated.OccurrenceDay = 200;
    EXPECT_EQ(rec.Schedules(1), dated);

    ScheduleEntry weekdays;
    weekdays.CHECK = false;
    weekdays.MODE = 0;
    weekdays.TimeStart = "09:00:00";
    weekdays.TimeStop = "17:00:00";
    weekdays.WeekOption = 2 | 8 | 32;
    weekdays.Started = true;
    weekdays.Done = true;
    weekdays.OccurrenceDay = 300;
    EXPECT_EQ(rec.Schedules(2), weekdays);

    // A new row starts idle; the search for day captions is case-sensitive.
    ScheduleEntry added;
    added.CHECK = true;
    added.MODE = 0;
    added.TimeStart = "22:00";
    added.TimeStop = "06:00";
    added.WeekOption = 1 | 64;
    EXPECT_EQ(rec.Schedules(3), added);

    // Entries above the count keep their contents.
    EXPECT_EQ(rec.Schedules(4), fourth);
    EXPECT_EQ(rec.Schedules(5), fifth);
    EXPECT_EQ(State().Cameras(1).ScheduleCount, 0);
}

TEST_F(ScheduleApplyTest, MovedRowsReadTheEntriesAsTheyWereBeforeTheApply) {
    CameraRecord& rec = Camera();
    rec.ScheduleCount = 2;
    rec.Schedules(1) = Ran(true, false, 10);  // running
    rec.Schedules(2) = Ran(true, true, 20);
    rec.ActiveSchedule = 1;
    AddRow(kWeekly, {"", "08:00:00", "", "09:00:00", "Mon"}, true, 2);
    AddRow(kWeekly, {"", "08:00:00", "", "09:00:00", "Mon"}, true, 1);
    EXPECT_TRUE(Apply());
    EXPECT_EQ(rec.Schedules(1), Ran(true, true, 20));
    EXPECT_EQ(rec.Schedules(2), Ran(true, false, 10));
    EXPECT_EQ(rec.ActiveSchedule, 2);
}

TEST_F(ScheduleApplyTest, AnEmptyListClearsTheScheduleAndNoCameraChangesNothing) {
    CameraRecord& rec = Camera();
    rec.ScheduleCount = 2;
    rec.Schedules(1) = Ran(false, false, 0);
    EXPECT_TRUE(Apply());
    EXPECT_EQ(rec.ScheduleCount, 0);
    EXPECT_EQ(rec.Schedules(1), Ran(false, false, 0));

    AddRow(kWeekly, {"", "08:00:00", "", "09:00:00", "Mon"}, true, 0);
    for (const int pageCamera : {0, 3}) {
        App().Context().window.PageCamera = static_cast<std::int16_t>(pageCamera);
        EXPECT_TRUE(Apply());
        EXPECT_EQ(rec.ScheduleCount, 0);
    }
    App().Context().window.PageCamera = 2;
    Form().ControlAs<QComboBox>("cboScheduleSetting").clear();
    EXPECT_TRUE(Apply());
    EXPECT_EQ(rec.ScheduleCount, 0);
}

TEST_F(ScheduleApplyTest, TheScheduleRunsWhatWasApplied) {
    std::tm local{};
    strptime("2026-12-15 10:00:00", "%Y-%m-%d %H:%M:%S", &local);  // a Tuesday
    local.tm_isdst = -1;
    const auto tuesday = std::chrono::system_clock::from_time_t(std::mktime(&local));
    CameraRecord& rec = Camera();
    rec.Enable = true;
    rec.RecordMode = 2;
    AddRow(kWeekly, {"", "11:00:00", "", "12:00:00", "Tue"}, true, 0);
    AddRow(kWeekly, {"", "09:00:00", "", "11:00:00", "Mon Tue"}, true, 0);
    ASSERT_TRUE(Apply());
    FormTimer& timer = App().Form().tmrSchedule;
    Runtime().SetNow(tuesday - std::chrono::milliseconds(250));
    timer.SetEnabled(true);
    Runtime().Advance(std::chrono::milliseconds(250));
    EXPECT_FALSE(rec.Schedules(1).Started);
    EXPECT_TRUE(rec.Schedules(2).Started);
    EXPECT_EQ(rec.ActiveSchedule, 2);
    EXPECT_EQ(rec.ActiveRecordMode, 2);
}

}  // namespace
}  // namespace pv::viewer::test
