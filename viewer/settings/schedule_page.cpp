/*
 * Edits the recording schedules of one camera at a time, as list rows that are either dated or
 * weekly. LoadSchedulePage resets the page and fills the camera choice; ChooseCamera then offers
 * to apply changed rows of the camera shown before and loads those of the new one. Adding and
 * deleting work on the rows, and ScheduleChanged compares them with the camera's record.
 * PageCamera in the window variables holds the position shown, counted from 1, with 0 for none,
 * and so tells whose rows the list holds.
 */
#include "viewer/settings/schedule_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimeEdit>
#include <QTreeWidget>

#include <chrono>

#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tabs.h"
#include "viewer/core/forms/keyed_tree.h"
#include "viewer/settings/page_common.h"

namespace pv::viewer {

namespace {

// [frmSetting] messages of the add and the delete.
constexpr std::size_t kFiveRows = 12;
constexpr std::size_t kStopBeforeStart = 13;
constexpr std::size_t kStopNotAfterStart = 14;
constexpr std::size_t kNoDay = 15;
constexpr std::size_t kDuplicate = 16;
constexpr std::size_t kStopRunningRecording = 33;
constexpr int kWeekDays = 7;
constexpr int kColumns = 7;
// A stored MODE other than 1 is treated as weekly, and the rows hold one of these two values.
constexpr std::int32_t kDated = 1;
constexpr std::int32_t kWeekly = 0;
constexpr std::int32_t kScheduleRecording = 2;
// The text forms the schedule engine reads back.
const QString kDateForm = "yyyy-MM-dd";
const QString kTimeForm = "HH:mm";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

SchedulePage::SchedulePage(ViewerContext& context, const ViewerServices& services)
    : c_(context),
      services_(services),
      cameras_(context.form.ControlAs<QComboBox>("cboScheduleSetting")),
      list_(context.form.ControlAs<QTreeWidget>("ListViewSchedule")) {
    const frmMain& form = c_.form;
    list_.setColumnCount(kColumns);
    list_.setRootIsDecorated(false);
    for (std::string_view date : {"DTStart", "DTStop"}) {
        form.ControlAs<QDateEdit>(date).setDisplayFormat(kDateForm);
    }
    // AddSchedule takes the times from the text the editors show, so this format decides what the
    // rows hold and what is compared with the stored times.
    for (std::string_view time : {"DateTimeStart", "DateTimeStop", "TimeStart", "TimeStop"}) {
        form.ControlAs<QTimeEdit>(time).setDisplayFormat(kTimeForm);
    }
    QObject::connect(&cameras_, &QComboBox::currentIndexChanged, &life_,
                     [this](int index) { ChooseCamera(index); });
    QObject::connect(&form.ControlAs<QPushButton>("cmdAddSchedule"), &QPushButton::clicked, &life_,
                     [this] { AddSchedule(); });
    QObject::connect(&form.ControlAs<QPushButton>("cmdDelSchedule"), &QPushButton::clicked, &life_,
                     [this] { DeleteSchedule(); });
    WatchKeys(list_, life_, true, [this](QKeyEvent& key) {
        if (key.key() == Qt::Key_Delete) {
            DeleteSchedule();
        }
        return false;
    });
}

bool SchedulePage::LoadSchedulePage() {
    UntickDays();
    ShowPageButtons(c_.form, true, false, false);
    // Set to 0 before the choice is filled, so that ChooseCamera finds no earlier camera and does
    // not offer to apply rows left from the last visit.
    c_.window.PageCamera = 0;
    {
        // Clearing moves the current index to -1, and without the blocker ChooseCamera would run
        // for it.
        const QSignalBlocker quiet(cameras_);
        cameras_.clear();
    }
    if (NoCameraFallback(c_)) {
        return false;
    }
    FillCameraChoice(cameras_, c_.state);
    cameras_.setCurrentIndex(0);

    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(c_.runtime.Now().time_since_epoch())
            .count();
    const QDateTime now = QDateTime::fromSecsSinceEpoch(seconds);
    // The proposed span is ten minutes. At 23:55 the stop time becomes 00:05 and the stop date the
    // next day, because both come from the same moment.
    const QDateTime later = now.addSecs(10 * 60);
    // The seconds are dropped, so that the comparison of start and stop in AddSchedule works on
    // the minutes the user sees.
    const QTime nowTime(now.time().hour(), now.time().minute());
    const QTime laterTime(later.time().hour(), later.time().minute());
    const frmMain& form = c_.form;
    form.ControlAs<QDateEdit>("DTStart").setDate(now.date());
    form.ControlAs<QDateEdit>("DTStop").setDate(later.date());
    form.ControlAs<QTimeEdit>("DateTimeStart").setTime(nowTime);
    form.ControlAs<QTimeEdit>("TimeStart").setTime(nowTime);
    form.ControlAs<QTimeEdit>("DateTimeStop").setTime(laterTime);
    form.ControlAs<QTimeEdit>("TimeStop").setTime(laterTime);
    return true;
}

// Fills the list for the chosen camera. When NewlyChosenSlot gives 0, the rows and PageCamera stay
// as they are.
void SchedulePage::ChooseCamera(int index) {
    MainWindowVariables& w = c_.window;
    const PageLoadingScope loading(w);
    const int slot = NewlyChosenSlot(c_, index);
    if (slot == 0) {
        return;
    }
    // Must come before the list is cleared: the rows still hold the edits of the earlier camera,
    // and PageCamera still points to it while the offer is made.
    if (w.PageCamera > 0) {
        const int shown = SlotOfPosition(c_.state, w.PageCamera);
        if (shown != 0 && ScheduleChanged(shown)) {
            OfferApply(c_, services_);
        }
    }
    list_.clear();
    const CameraRecord& rec = c_.state.Cameras(slot);
    // The stored count is limited to the size of the array, so a larger one cannot read past the
    // last entry.
    const int count = std::clamp<int>(rec.ScheduleCount, 0, kScheduleEntries);
    for (int j = 1; j <= count; ++j) {
        const ScheduleEntry& entry = rec.Schedules(j);
        QString days;
        if (entry.MODE != kDated) {
            for (int k = 1; k <= kWeekDays; ++k) {
                // Bit 0 is day 1, so a WeekOption of 5 gives days 1 and 3. The text is built as in
                // DayText, with a blank after a day unless it is the seventh; AddSchedule finds
                // duplicates by comparing the two texts, so the forms must stay alike.
                if ((entry.WeekOption & (1 << (k - 1))) != 0) {
                    days += c_.form.ControlAs<QCheckBox>("chkWeekDay", k).text().trimmed();
                    if (k < kWeekDays) {
                        days += ' ';
                    }
                }
            }
        }
        const bool dated = entry.MODE == kDated;
        AddRow(dated ? kDated : kWeekly, dated ? Q(entry.DateStart) : QString(), Q(entry.TimeStart),
               dated ? Q(entry.DateStop) : QString(), Q(entry.TimeStop), days, entry.CHECK, j);
    }
    // Set last, when the rows belong to the new camera; DeleteSchedule and the next choice rely on
    // it to find the right record.
    w.PageCamera = static_cast<std::int16_t>(index + 1);
}

// Tabs count from 1 here and from 0 in the widget. The caption doubles as the mode text of a row,
// 1 for dated and 2 for weekly.
QString SchedulePage::Caption(int tab) const {
    return c_.form.ControlAs<KeyedTabs>("tabAddSchedule").tabText(tab - 1);
}

// Appends a row with the mode as text for the user and as a number in kRowModeRole, which the
// methods here read instead of the text. The tag is the entry's number for a stored schedule and 0
// for a newly added one. The list owns the row once it is added.
void SchedulePage::AddRow(std::int32_t mode, const QString& dateStart, const QString& timeStart,
                          const QString& dateStop, const QString& timeStop, const QString& days,
                          bool checked, int tag) {
    auto* row = new QTreeWidgetItem;
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setText(kScheduleIndexColumn, QString::number(list_.topLevelItemCount() + 1));
    row->setText(kScheduleModeColumn, Caption(mode == kDated ? 1 : 2));
    row->setText(kScheduleStartDateColumn, dateStart);
    row->setText(kScheduleStartTimeColumn, timeStart);
    row->setText(kScheduleStopDateColumn, dateStop);
    row->setText(kScheduleStopTimeColumn, timeStop);
    row->setText(kScheduleDaysColumn, days);
    row->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    row->setData(0, kRowKeyRole, Q(services_.cameras->NextFreeListKey(list_)));
    row->setData(0, kRowTagRole, tag);
    row->setData(0, kRowModeRole, mode);
    list_.addTopLevelItem(row);
}

QString SchedulePage::DayText() const {
    QString days;
    for (int k = 1; k <= kWeekDays; ++k) {
        const auto& box = c_.form.ControlAs<QCheckBox>("chkWeekDay", k);
        if (box.isChecked()) {
            days += box.text().trimmed();
            if (k < kWeekDays) {
                days += ' ';
            }
        }
    }
    return days;
}

// Turns a day text back into bits by looking for the captions in it: those of days 1 and 3 give 1
// | 4 = 5. An empty caption is skipped, because every text contains the empty string and that day
// would be set each time.
std::int32_t SchedulePage::DayMask(const QString& days) const {
    std::int32_t mask = 0;
    for (int k = 1; k <= kWeekDays; ++k) {
        const QString caption = c_.form.ControlAs<QCheckBox>("chkWeekDay", k).text();
        if (!caption.isEmpty() && days.contains(caption, Qt::CaseSensitive)) {
            mask |= 1 << (k - 1);
        }
    }
    return mask;
}

void SchedulePage::UntickDays() {
    for (int k = 1; k <= kWeekDays; ++k) {
        c_.form.ControlAs<QCheckBox>("chkWeekDay", k).setChecked(false);
    }
}

// Refuses in turn a full list, a weekly entry without days, a duplicate, and a dated entry whose
// stop is not after its start. The new row starts ticked. The day boxes are cleared only after a
// success, so a refused entry can be corrected without ticking them again.
void SchedulePage::AddSchedule() {
    const frmMain& form = c_.form;
    if (list_.topLevelItemCount() >= kScheduleEntries) {
        SettingMessage(c_, kFiveRows, ui::vbExclamation + ui::vbOKOnly);
        return;
    }
    const bool dated = form.ControlAs<KeyedTabs>("tabAddSchedule").currentIndex() == 0;
    const QString days = dated ? QString() : DayText();
    if (!dated && days.isEmpty()) {
        SettingMessage(c_, kNoDay, ui::vbExclamation + ui::vbOKOnly);
        return;
    }
    const auto& dtStart = form.ControlAs<QDateEdit>("DTStart");
    const auto& dtStop = form.ControlAs<QDateEdit>("DTStop");
    const auto& dateTimeStart = form.ControlAs<QTimeEdit>("DateTimeStart");
    const auto& dateTimeStop = form.ControlAs<QTimeEdit>("DateTimeStop");
    const QString timeStart = form.ControlAs<QTimeEdit>("TimeStart").text().trimmed();
    const QString timeStop = form.ControlAs<QTimeEdit>("TimeStop").text().trimmed();
    const QString dateStart = dtStart.date().toString(kDateForm);
    const QString dateStop = dtStop.date().toString(kDateForm);
    for (int i = 0; i < list_.topLevelItemCount(); ++i) {
        const QTreeWidgetItem& row = *list_.topLevelItem(i);
        const bool rowDated = row.data(0, kRowModeRole).toInt() == kDated;
        // A row is compared by the fields of its own kind. Its tick is left out, so an unticked
        // row still blocks a second copy of itself.
        const bool same =
            rowDated ? dated && row.text(kScheduleStartDateColumn) == dateStart &&
                           row.text(kScheduleStartTimeColumn) == dateTimeStart.text().trimmed() &&
                           row.text(kScheduleStopDateColumn) == dateStop &&
                           row.text(kScheduleStopTimeColumn) == dateTimeStop.text().trimmed()
                     : row.text(kScheduleStartTimeColumn) == timeStart &&
                           row.text(kScheduleStopTimeColumn) == timeStop &&
                           row.text(kScheduleDaysColumn) == days;
        if (same) {
            SettingMessage(c_, kDuplicate, ui::vbOKOnly);
            return;
        }
    }
    if (dated) {
        // A negative number is refused, 0 needs a stop time at least a second after the start, and
        // from 1 on the times do not matter: 23:00 to 01:00 on the next day is accepted.
        const qint64 days_apart = dtStart.date().daysTo(dtStop.date());
        if (days_apart < 0) {
            SettingMessage(c_, kStopBeforeStart, ui::vbOKOnly);
            return;
        }
        if (days_apart == 0 && dateTimeStart.time().secsTo(dateTimeStop.time()) < 1) {
            SettingMessage(c_, kStopNotAfterStart, ui::vbOKOnly);
            return;
        }
        AddRow(kDated, dateStart, dateTimeStart.text().trimmed(), dateStop,
               dateTimeStop.text().trimmed(), QString(), true, 0);
    } else {
        AddRow(kWeekly, QString(), timeStart, QString(), timeStop, days, true, 0);
    }
    UntickDays();
}

// Removes the selected row, but first settles what becomes of a schedule recording that is running
// under it. Without a selected row it does nothing.
void SchedulePage::DeleteSchedule() {
    QTreeWidgetItem* chosen = list_.currentItem();
    if (list_.topLevelItemCount() == 0 || chosen == nullptr || !chosen->isSelected()) {
        return;
    }
    // Counted from 1, to be compared with ActiveSchedule, where 0 stands for none.
    const int r = list_.indexOfTopLevelItem(chosen) + 1;
    if (const int cam = SlotOfPosition(c_.state, c_.window.PageCamera); cam != 0) {
        CameraRecord& rec = c_.state.Cameras(cam);
        if (r == rec.ActiveSchedule) {
            if (rec.IsRecording && rec.RecordMode == kScheduleRecording) {
                if (SettingMessage(c_, kStopRunningRecording, ui::vbYesNo + ui::vbExclamation) ==
                    ui::vbNo) {
                    // Answering No keeps the recording, the row and ActiveSchedule as they are, so
                    // the question has to come before the first change.
                    return;
                }
                services_.recording->StopRecord(cam);
            }
            // Written to the camera's record at once, without waiting for Apply, since the row it
            // names is about to go.
            rec.ActiveSchedule = 0;
        }
    }
    // The list gives the row up and it is freed here, so chosen must not be used after this.
    delete list_.takeTopLevelItem(r - 1);
    // Rows before the deleted one keep their numbers; row r is now the one that moved up into the
    // gap.
    for (int row = r; row <= list_.topLevelItemCount(); ++row) {
        list_.topLevelItem(row - 1)->setText(kScheduleIndexColumn, QString::number(row));
    }
    const int rows = list_.topLevelItemCount();
    if (rows > 0) {
        // The row that moved up becomes current, or the first one when the last was deleted: out
        // of three rows, deleting 2 chooses the old 3, and deleting 3 chooses 1.
        list_.setCurrentItem(list_.topLevelItem(r <= rows ? r - 1 : 0));
        list_.setFocus(Qt::OtherFocusReason);
    }
}

// Expects the list to show the camera of this slot. A slot outside the range counts as unchanged
// and is turned away before Cameras is asked for it.
bool SchedulePage::ScheduleChanged(int slot) const {
    if (slot < 1 || slot > kCameraSlots) {
        return false;
    }
    const CameraRecord& rec = c_.state.Cameras(slot);
    const int rows = list_.topLevelItemCount();
    if (rows != rec.ScheduleCount) {
        return true;
    }
    // The counts are equal here, so rows and entries pair up by position, and the same entries in
    // another order count as a change.
    for (int b = 1; b <= rows && b <= kScheduleEntries; ++b) {
        const QTreeWidgetItem& row = *list_.topLevelItem(b - 1);
        const ScheduleEntry& entry = rec.Schedules(b);
        const bool dated = row.data(0, kRowModeRole).toInt() == kDated;
        if (dated != (entry.MODE == kDated) ||
            row.text(kScheduleStartDateColumn) != Q(entry.DateStart) ||
            row.text(kScheduleStartTimeColumn) != Q(entry.TimeStart) ||
            row.text(kScheduleStopDateColumn) != Q(entry.DateStop) ||
            row.text(kScheduleStopTimeColumn) != Q(entry.TimeStop) ||
            (row.checkState(0) == Qt::Checked) != entry.CHECK) {
            return true;
        }
        // The record holds the days as bits, so the text of the row is turned back before the
        // comparison. For a dated row WeekOption is not looked at.
        if (!dated && DayMask(row.text(kScheduleDaysColumn)) != entry.WeekOption) {
            return true;
        }
    }
    return false;
}

}  // namespace pv::viewer
