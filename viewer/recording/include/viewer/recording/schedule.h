// The recording schedule: the 250 ms tick that starts a camera's recording
// when a window of one of its enabled entries opens and stops it when that
// window closes. Each occurrence of a window gets one start and one stop;
// the next occurrence is armed anew. An entry whose stored time or date
// cannot be read is passed over and reported once.
#pragma once

#include <set>
#include <string>
#include <tuple>

#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class RecordModes;

class Schedule {
public:
    Schedule(ViewerContext& context, RecordModes& modes) : c_(context), modes_(modes) {}

    void tmrSchedule_Timer();

private:
    void TickCamera(int slot);
    void ReportUnreadable(int slot, int entry);

    ViewerContext& c_;
    RecordModes& modes_;
    // Entries already reported as unreadable: slot, entry, and its texts.
    std::set<std::tuple<int, int, std::string>> reported_;
};

}  // namespace pv::viewer
