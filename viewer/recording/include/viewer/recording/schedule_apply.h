// The apply of the schedule page: the rows of the page's list become the
// entries of the camera the page shows. A row listed from a stored entry
// keeps that entry's run state (and the running entry's number follows its
// row); a row added on the page starts idle.
#pragma once

#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class ScheduleApply {
public:
    explicit ScheduleApply(ViewerContext& context) : c_(context) {}

    // Always true.
    bool ApplySchedule();

private:
    ViewerContext& c_;
};

}  // namespace pv::viewer
