#include "viewer/recording/schedule_apply.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTreeWidget>

#include <algorithm>
#include <array>

#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tree.h"

namespace pv::viewer {

namespace {

// Columns of the schedule list.
enum ScheduleColumn : int {
    kStartDateColumn = 2,
    kStartTimeColumn = 3,
    kStopDateColumn = 4,
    kStopTimeColumn = 5,
    kDaysColumn = 6,
};
constexpr int kWeekDays = 7;

}  // namespace

bool ScheduleApply::ApplySchedule() {
    const frmMain& form = c_.form;
    if (form.ControlAs<QComboBox>("cboScheduleSetting").count() == 0) {
        return true;
    }
    const int position = c_.window.PageCamera;
    if (position < 1 || position > c_.state.CamCount) {
        return true;
    }
    CameraRecord& rec = c_.state.Cameras(c_.state.CameraOrder(position));
    const auto& list = form.ControlAs<QTreeWidget>("ListViewSchedule");
    std::array<QString, kWeekDays> dayCaptions;
    for (int k = 1; k <= kWeekDays; ++k) {
        dayCaptions[static_cast<std::size_t>(k - 1)] =
            form.ControlAs<QCheckBox>("chkWeekDay", k).text();
    }

    // The run state is taken from the entries as they were before this
    // apply, so rows that moved cannot read an entry already rewritten.
    const OneBased<ScheduleEntry, kScheduleEntries> before = rec.Schedules;
    const std::int32_t activeBefore = rec.ActiveSchedule;
    const int rows = std::min(list.topLevelItemCount(), kScheduleEntries);
    rec.ScheduleCount = rows;
    for (int j = 1; j <= rows; ++j) {
        const QTreeWidgetItem& row = *list.topLevelItem(j - 1);
        ScheduleEntry& entry = rec.Schedules(j);
        entry.DateStart = row.text(kStartDateColumn).toStdString();
        entry.TimeStart = row.text(kStartTimeColumn).toStdString();
        entry.DateStop = row.text(kStopDateColumn).toStdString();
        entry.TimeStop = row.text(kStopTimeColumn).toStdString();
        // The mode the row carries, not its caption: the two captions may
        // be equal (both missing from the language file).
        entry.MODE = row.data(0, kRowModeRole).toInt() == 1 ? 1 : 0;
        entry.WeekOption = 0;
        if (entry.MODE == 0) {
            const QString days = row.text(kDaysColumn);
            for (int k = 1; k <= kWeekDays; ++k) {
                const QString& caption = dayCaptions[static_cast<std::size_t>(k - 1)];
                // A day without a caption cannot be named in the column.
                if (!caption.isEmpty() && days.contains(caption, Qt::CaseSensitive)) {
                    entry.WeekOption |= 1 << (k - 1);
                }
            }
        }
        entry.CHECK = row.checkState(0) == Qt::Checked;
        const int tag = row.data(0, kRowTagRole).toInt();
        if (tag < 1 || tag > kScheduleEntries) {
            entry.Started = false;
            entry.Done = false;
            entry.OccurrenceDay = 0;
            continue;
        }
        if (tag == activeBefore) {
            rec.ActiveSchedule = j;
        }
        entry.Started = before(tag).Started;
        entry.Done = before(tag).Done;
        entry.OccurrenceDay = before(tag).OccurrenceDay;
    }
    return true;
}

}  // namespace pv::viewer
