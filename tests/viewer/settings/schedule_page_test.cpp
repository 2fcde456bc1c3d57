// The schedule page on the harness: the camera's entries as rows, the add
// form's presets and its checks in their order, the delete (with the running
// entry's recording), the change test (check boxes included) and rows whose
// mode survives equal tab captions.
#include <QCheckBox>
#include <QDateEdit>
#include <QDateTime>
#include <QTimeEdit>
#include <QTreeWidget>

#include <chrono>

#include "pages_fixture.h"
#include "viewer/core/forms/keyed_tabs.h"
#include "viewer/core/forms/keyed_tree.h"
#include "viewer/settings/schedule_page.h"

namespace pv::viewer::test {
namespace {

// Works the schedule page through the controls of its form and reads back rows, message boxes and
// camera state. Weekly and Dated build entries that serve both as the camera's stored schedule and
// as the expected result. StartWith puts them into the camera records and creates the page, and
// LoadSchedulePage must then run before rows can be checked. Form helpers set tabs, days and
// times, Add clicks the button and returns the boxes shown, and ScheduleChanged compares the rows
// with the stored record of one camera.
ScheduleEntry Weekly(const char* start, const char* stop, std::int32_t days, bool on = true) {
    ScheduleEntry entry;
    entry.MODE = 0;
    entry.TimeStart = start;
    entry.TimeStop = stop;
    entry.WeekOption = days;
    entry.CHECK = on;
    return entry;
}

// Takes a day for each end, so an entry may run past midnight: "2026-12-24" 22:00 to "2026-12-25"
// 06:00. WeekOption keeps its default, as MODE 1 uses the dates instead.
ScheduleEntry Dated(const char* day, const char* start, const char* stopDay, const char* stop) {
    ScheduleEntry entry;
    entry.MODE = 1;
    entry.DateStart = day;
    entry.TimeStart = start;
    entry.DateStop = stopDay;
    entry.TimeStop = stop;
    entry.CHECK = true;
    return entry;
}

// QDateTime reads the day and time as local time, so code that turns the result back into local
// time gets the same day and minute whatever zone the machine is set to.
std::chrono::system_clock::time_point LocalTime(QDate day, QTime time) {
    return std::chrono::system_clock::from_time_t(QDateTime(day, time).toSecsSinceEpoch());
}

// Holds the page by pointer because it can be built only once StartPages has set up the cameras,
// the context and the services. Row and tab numbers passed to the helpers count from 1, like the
// schedule entries; the widgets count from 0.
class SchedulePageTest : public PagesFixture {
public:
    // The edit callback gets each slot with its record, so entries are in place before the page is
    // created. The page is built but not loaded here; a test calls LoadSchedulePage itself and can
    // first set the clock or the controls.
    void StartWith(int count, const std::function<void(int, CameraRecord&)>& edit = {}) {
        StartPages(count, edit);
        page_ = std::make_unique<SchedulePage>(Context(), App().Services());
        Context().window.CurrentPageKey = Context().texts.SettingPageKeys[9];
    }
    // The page was built from the base fixture's context and services, so it is destroyed before
    // the base class tears down.
    void TearDown() override {
        page_.reset();
        PagesFixture::TearDown();
    }
    SchedulePage& Page() { return *page_; }
    QTreeWidget& List() { return Control<QTreeWidget>("ListViewSchedule"); }
    // Each row's columns joined by "|", with its check mark.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < List().topLevelItemCount(); ++i) {
            const QTreeWidgetItem& row = *List().topLevelItem(i);
            std::string text = row.checkState(0) == Qt::Checked ? "[x]" : "[ ]";
            // The columns are number, mode caption, start day, start time, stop day, stop time and
            // week days. A bar follows the last one too, so a dated row, whose days are empty,
            // ends in "||".
            for (int c = 0; c < 7; ++c) {
                text += row.text(c).toStdString() + "|";
            }
            rows.push_back(text);
        }
        return rows;
    }
    // Tab 1 is the dated form and tab 2 the weekly one; the widget's own index is one less.
    void Tab(int tab) { Control<KeyedTabs>("tabAddSchedule").setCurrentIndex(tab - 1); }
    // Only ticks boxes and clears none, so the days add to those already ticked. Day 1 is Sunday
    // and day 7 Saturday; day n is stored as bit 1 << (n - 1).
    void Days(std::initializer_list<int> days) {
        for (int day : days) {
            Control<QCheckBox>("chkWeekDay", day).setChecked(true);
        }
    }
    // The weekly tab has its own time controls, apart from the dated tab's, so its times survive a
    // switch to the other tab and back.
    void WeekTimes(QTime start, QTime stop) {
        Control<QTimeEdit>("TimeStart").setTime(start);
        Control<QTimeEdit>("TimeStop").setTime(stop);
    }
    void DateTimes(QDate startDay, QTime start, QDate stopDay, QTime stop) {
        Control<QDateEdit>("DTStart").setDate(startDay);
        Control<QTimeEdit>("DateTimeStart").setTime(start);
        Control<QDateEdit>("DTStop").setDate(stopDay);
        Control<QTimeEdit>("DateTimeStop").setTime(stop);
    }
    // Adds and returns the boxes the add showed.
    std::vector<std::string> Add() {
        // Drops earlier boxes first, so an empty result means that this add raised none.
        Runtime().ClearRecords();
        Click("cmdAddSchedule");
        return Prompts();
    }
    void Select(int row) { List().setCurrentItem(List().topLevelItem(row - 1)); }
    // Read from the tab itself, so expected rows follow whatever caption the loaded texts give.
    std::string DatedCaption() {
        return Control<KeyedTabs>("tabAddSchedule").tabText(0).toStdString();
    }
    std::string WeeklyCaption() {
        return Control<KeyedTabs>("tabAddSchedule").tabText(1).toStdString();
    }

private:
    std::unique_ptr<SchedulePage> page_;
};

TEST_F(SchedulePageTest, WithoutACameraThePageRefusesToOpen) {
    StartWith(0);
    EXPECT_FALSE(Page().LoadSchedulePage());
    EXPECT_EQ(Prompts(), std::vector<std::string>{Message(kNoCamera)});
}

TEST_F(SchedulePageTest, TheEntriesBecomeRowsAndTheFormStartsNow) {
    StartWith(1, [](int, CameraRecord& rec) {
        rec.ScheduleCount = 3;
        rec.Schedules(1) = Dated("2026-12-24", "22:00", "2026-12-25", "06:00");
        rec.Schedules(2) = Weekly("22:00", "06:00", 1 | 64, false);  // Sunday and Saturday
        rec.Schedules(3) = Weekly("09:00", "17:00", 2 | 8);          // Monday and Wednesday
    });
    // The clock is set before the load, because the load fills the form's start and stop from it.
    // The 30 seconds are dropped: the form starts at 23:55.
    Runtime().SetNow(LocalTime(QDate(2026, 12, 15), QTime(23, 55, 30)));
    // A tick left over from before the load, which the load has to clear.
    Control<QCheckBox>("chkWeekDay", 3).setChecked(true);
    ASSERT_TRUE(Page().LoadSchedulePage());
    // Each day name brings a blank with it except Saturday, the last: "Mon Wed " but "Sun Sat".
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "[x]1|" + DatedCaption() + "|2026-12-24|22:00|2026-12-25|06:00||",
                          "[ ]2|" + WeeklyCaption() + "||22:00||06:00|Sun Sat|",
                          "[x]3|" + WeeklyCaption() + "||09:00||17:00|Mon Wed |",
                      }));
    // A loaded row's tag holds the number of its entry, counted from 1, so the row at index 1 has
    // tag 2.
    EXPECT_EQ(List().topLevelItem(1)->data(0, kRowTagRole).toInt(), 2);
    EXPECT_FALSE(Page().ScheduleChanged(1));
    EXPECT_FALSE(Control<QCheckBox>("chkWeekDay", 3).isChecked());
    // Now and ten minutes later, which is tomorrow.
    EXPECT_EQ(Control<QDateEdit>("DTStart").date(), QDate(2026, 12, 15));
    // 23:55 plus ten minutes is 00:05, so the stop day has to move on as well as the stop time.
    EXPECT_EQ(Control<QDateEdit>("DTStop").date(), QDate(2026, 12, 16));
    EXPECT_EQ(Control<QTimeEdit>("DateTimeStart").time(), QTime(23, 55));
    EXPECT_EQ(Control<QTimeEdit>("TimeStart").time(), QTime(23, 55));
    EXPECT_EQ(Control<QTimeEdit>("DateTimeStop").time(), QTime(0, 5));
    EXPECT_EQ(Control<QTimeEdit>("TimeStop").time(), QTime(0, 5));
}

TEST_F(SchedulePageTest, TheAddChecksRunInTheirOrder) {
    StartWith(1);
    ASSERT_TRUE(Page().LoadSchedulePage());
    const QDate today(2026, 12, 15);
    // Weekly without a day.
    Tab(2);
    // A weekly stop earlier than its start is accepted as running over midnight, so the missing
    // day is the sole complaint here.
    WeekTimes(QTime(22, 0), QTime(6, 0));
    EXPECT_EQ(Add(), std::vector<std::string>{Message(kNoDay)});
    // Over midnight on Friday: added, the day boxes cleared.
    Days({6});
    EXPECT_TRUE(Add().empty());
    EXPECT_FALSE(Control<QCheckBox>("chkWeekDay", 6).isChecked());
    // The same times and days again: a duplicate, which leaves the form as
    // it was; other days: added.
    Days({6});
    EXPECT_EQ(Add(), std::vector<std::string>{Message(kDuplicate)});
    EXPECT_TRUE(Control<QCheckBox>("chkWeekDay", 6).isChecked());
    // Friday is still ticked after the refused duplicate, so the row gets days 2, 4 and 6: "Mon
    // Wed Fri ".
    Days({2, 4});
    EXPECT_TRUE(Add().empty());
    // Dated: the stop before the start, at the start, a minute later.
    Tab(1);
    // The stop time 11:00 is later than 10:00, but the stop day is one earlier, and the day
    // decides.
    DateTimes(today, QTime(10, 0), today.addDays(-1), QTime(11, 0));
    EXPECT_EQ(Add(), std::vector<std::string>{Message(kStopBeforeStart)});
    DateTimes(today, QTime(10, 0), today, QTime(10, 0));
    EXPECT_EQ(Add(), std::vector<std::string>{Message(kStopNotAfterStart)});
    DateTimes(today, QTime(10, 0), today, QTime(10, 1));
    EXPECT_TRUE(Add().empty());
    // A dated add leaves its days and times in the form, so a second click offers the same entry
    // again.
    EXPECT_EQ(Add(), std::vector<std::string>{Message(kDuplicate)});
    // The stop time is below the start time but on the next day, so day and time have to be
    // compared together.
    DateTimes(today, QTime(23, 0), today.addDays(1), QTime(1, 0));
    EXPECT_TRUE(Add().empty());
    // Sunday and Saturday: no blank at the end.
    Tab(2);
    // The weekly times are still 22:00 and 06:00 from the start of the test, and the last weekly
    // add cleared its day boxes.
    Days({1, 7});
    EXPECT_TRUE(Add().empty());
    ASSERT_EQ(List().topLevelItemCount(), 5) << testing::PrintToString(Rows());
    EXPECT_EQ(Rows(), (std::vector<std::string>{
                          "[x]1|" + WeeklyCaption() + "||22:00||06:00|Fri |",
                          "[x]2|" + WeeklyCaption() + "||22:00||06:00|Mon Wed Fri |",
                          "[x]3|" + DatedCaption() + "|2026-12-15|10:00|2026-12-15|10:01||",
                          "[x]4|" + DatedCaption() + "|2026-12-15|23:00|2026-12-16|01:00||",
                          "[x]5|" + WeeklyCaption() + "||22:00||06:00|Sun Sat|",
                      }));
    // A row added in the form has tag 0, as no stored entry stands behind it yet.
    EXPECT_EQ(List().topLevelItem(4)->data(0, kRowTagRole).toInt(), 0);
    // Five rows: that check comes first, even before the missing day.
    EXPECT_EQ(Add(), std::vector<std::string>{Message(kFiveRows)});
    EXPECT_EQ(List().topLevelItemCount(), 5);
    EXPECT_TRUE(Page().ScheduleChanged(1));
}

TEST_F(SchedulePageTest, DeleteRenumbersAndAsksBeforeStoppingTheRunningEntry) {
    StartWith(1, [](int, CameraRecord& rec) {
        rec.ScheduleCount = 4;
        for (int j = 1; j <= 4; ++j) {
            // 1 << j gives 2, 4, 8 and 16, Monday to Thursday, so the four entries differ though
            // their times are equal.
            rec.Schedules(j) = Weekly("08:00", "09:00", 1 << j);
        }
    });
    ASSERT_TRUE(Page().LoadSchedulePage());
    // Entry 3 records by the schedule now.
    State().Cameras(1).ActiveSchedule = 3;
    State().Cameras(1).RecordMode = 2;
    State().Cameras(1).IsRecording = true;
    Select(2);
    // The Delete key, on its release, does the same as the delete button. Row 2 is not the running
    // entry, so no question comes, the old row 4 is renumbered 3, and the new row 2 is selected.
    QTest::keyRelease(&List(), Qt::Key_Delete);
    EXPECT_TRUE(Runtime().Boxes().empty());
    EXPECT_EQ(List().topLevelItemCount(), 3);
    EXPECT_EQ(List().topLevelItem(2)->text(0), "3");
    EXPECT_EQ(List().currentItem(), List().topLevelItem(1));
    EXPECT_TRUE(Page().ScheduleChanged(1));

    // Row 3 is the running entry's number: No keeps it and the recording.
    Select(3);
    Runtime().AnswerNextBox(ui::vbNo);
    Click("cmdDelSchedule");
    EXPECT_EQ(Prompts(), std::vector<std::string>{Message(kStopRunningRecording)});
    EXPECT_EQ(Runtime().Boxes()[0].style, ui::vbYesNo + ui::vbExclamation);
    EXPECT_EQ(List().topLevelItemCount(), 3);
    EXPECT_EQ(State().Cameras(1).ActiveSchedule, 3);
    EXPECT_TRUE(State().Cameras(1).IsRecording);
    // Yes stops the recording at once; the last row gone selects row 1.
    Runtime().AnswerNextBox(ui::vbYes);
    // Row 3 is still selected, as the No left the list alone.
    Click("cmdDelSchedule");
    EXPECT_EQ(List().topLevelItemCount(), 2);
    EXPECT_EQ(State().Cameras(1).ActiveSchedule, 0);
    EXPECT_FALSE(State().Cameras(1).IsRecording);
    EXPECT_EQ(List().currentItem(), List().topLevelItem(0));
}

// The change test compares the rows with the stored entries instead of remembering that something
// was touched, so ticking the box again makes the page unchanged.
TEST_F(SchedulePageTest, ARowsCheckBoxIsAChange) {
    StartWith(1, [](int, CameraRecord& rec) {
        rec.ScheduleCount = 1;
        rec.Schedules(1) = Weekly("08:00", "09:00", 2);
    });
    ASSERT_TRUE(Page().LoadSchedulePage());
    EXPECT_FALSE(Page().ScheduleChanged(1));
    List().topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(Page().ScheduleChanged(1));
    List().topLevelItem(0)->setCheckState(0, Qt::Checked);
    EXPECT_FALSE(Page().ScheduleChanged(1));
    // The text of the row stays weekly; the mode kept in the row's data is enough to make it
    // differ from the stored entry, whose MODE is 0.
    List().topLevelItem(0)->setData(0, kRowModeRole, 1);
    EXPECT_TRUE(Page().ScheduleChanged(1));
}

// With equal captions a row's text cannot tell dated from weekly, so load, change test and apply
// all depend on the mode kept in the row. Two cameras are needed to leave the first one.
TEST_F(SchedulePageTest, RowsKeepTheirModeWhenBothTabsReadTheSame) {
    StartWith(2, [](int slot, CameraRecord& rec) {
        if (slot == 1) {
            rec.ScheduleCount = 2;
            rec.Schedules(1) = Weekly("08:00", "09:00", 2);
            rec.Schedules(2) = Dated("2026-12-24", "22:00", "2026-12-25", "06:00");
        }
    });
    // Both captions missing from the language file.
    auto& tabs = Control<KeyedTabs>("tabAddSchedule");
    tabs.setTabText(0, "");
    tabs.setTabText(1, "");
    ASSERT_TRUE(Page().LoadSchedulePage());
    EXPECT_FALSE(Page().ScheduleChanged(1));
    // An added weekly row, then a camera change answered Yes: applied.
    Tab(2);
    Days({7});
    WeekTimes(QTime(20, 0), QTime(21, 0));
    EXPECT_TRUE(Add().empty());
    Runtime().AnswerNextBox(ui::vbYes);
    // Index 1 is the second camera. The question concerns the camera being left, so the Yes stores
    // the three rows in camera 1 before the page moves on.
    Control<QComboBox>("cboScheduleSetting").setCurrentIndex(1);
    EXPECT_EQ(Prompts(), std::vector<std::string>{Message(kApplyChanges)});
    const CameraRecord& rec = State().Cameras(1);
    ASSERT_EQ(rec.ScheduleCount, 3);
    EXPECT_EQ(rec.Schedules(1), Weekly("08:00", "09:00", 2));
    EXPECT_EQ(rec.Schedules(2), Dated("2026-12-24", "22:00", "2026-12-25", "06:00"));
    // Saturday, day 7, is 1 << 6 = 64; the added row is ticked, which matches Weekly's default for
    // CHECK.
    EXPECT_EQ(rec.Schedules(3), Weekly("20:00", "21:00", 64));
    EXPECT_EQ(State().Cameras(2).ScheduleCount, 0);
}

}  // namespace
}  // namespace pv::viewer::test
