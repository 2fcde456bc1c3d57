// The event lists of the sixteen display positions and the event-log files
// of the day. A list holds at most 500 rows; the 100 oldest go to the file
// when it is full, the rest at the program's end.
#pragma once

#include <filesystem>
#include <string>

#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class EventLog {
public:
    static constexpr int kEventListMax = 500;
    static constexpr int kEventSaveBlock = 100;

    explicit EventLog(ViewerContext& context) : c_(context) {}

    // A row for the camera of `slot` in the list of its display position;
    // nothing when the slot is at no position 1 to 16.
    void AddEvent(int slot, const std::string& event);
    // Appends rows 1 to `rows` of list `position` to the day's file; a fault
    // ends it quietly.
    void SaveLog(int position, int rows);
    // Makes Log and Log/Cam<n>Log in the data folder.
    bool CheckLogFolder(int position);

private:
    ViewerContext& c_;
};

}  // namespace pv::viewer
