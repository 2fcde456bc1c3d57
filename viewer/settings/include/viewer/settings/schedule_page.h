// The schedule page: for one camera at a time, its up to five schedule
// entries as rows of a list with a check box each (weekly: days with a start
// and stop time; dated: a start and a stop date and time), a form of two
// tabs that adds a row after its checks, and the delete of a row (which
// stops the recording of the running entry when the operator agrees). The
// rows are the page's working copy until the settings window applies it.
#pragma once

#include <QObject>

#include <QString>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

class QComboBox;
class QTreeWidget;

namespace pv::viewer {

// Columns of the schedule list.
enum ScheduleListColumn : int {
    kScheduleIndexColumn = 0,
    kScheduleModeColumn = 1,
    kScheduleStartDateColumn = 2,
    kScheduleStartTimeColumn = 3,
    kScheduleStopDateColumn = 4,
    kScheduleStopTimeColumn = 5,
    kScheduleDaysColumn = 6,
};

class SchedulePage {
public:
    SchedulePage(ViewerContext& context, const ViewerServices& services);

    // Fills the camera choice, shows the first camera and presets the add
    // form to now and ten minutes later; false (after the no-camera message)
    // when there is no camera.
    bool LoadSchedulePage();
    // True when the rows differ from the stored entries of `slot`, check
    // boxes included.
    bool ScheduleChanged(int slot) const;

private:
    void ChooseCamera(int index);
    void AddSchedule();
    void DeleteSchedule();
    // The ticked days' captions, Sunday first, each but Saturday's followed
    // by one blank.
    QString DayText() const;
    std::int32_t DayMask(const QString& days) const;
    void UntickDays();
    QString Caption(int tab) const;
    void AddRow(std::int32_t mode, const QString& dateStart, const QString& timeStart,
                const QString& dateStop, const QString& timeStop, const QString& days, bool checked,
                int tag);

    // The context of the page's connections and key watches: they end
    // with the page.
    QObject life_;
    ViewerContext& c_;
    const ViewerServices& services_;
    QComboBox& cameras_;
    QTreeWidget& list_;
};

}  // namespace pv::viewer
