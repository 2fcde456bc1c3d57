// The check marks of the record menu's three tools (manual, schedule and
// motion recording), shared by everything that shows or changes a camera's
// record mode, and the busy flag held while code sets them: a tool whose
// state is set from code raises no command.
#pragma once

#include <optional>

#include "platform/ui/toolbars.h"
#include "pv/viewer/core/camera_record.h"

namespace pv::viewer {

inline constexpr const char* kManualRecordTool = "ID_MANUAL_RECORD";
inline constexpr const char* kScheduleRecordTool = "ID_SCHEDULE_RECORD";
inline constexpr const char* kMotionRecordTool = "ID_MOTION_RECORD";

// Holds a flag set for a scope and clears it on every way out.
class BusyScope {
public:
    explicit BusyScope(bool& busy) : busy_(busy) { busy_ = true; }
    ~BusyScope() { busy_ = false; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    bool& busy_;
};

// The record mode whose tool a shown record menu checks: the manual tool
// only while the manual recording runs, the schedule and motion tools in
// their modes, none in mode 0; nothing for another mode (the marks stay).
std::optional<std::int32_t> ShownRecordMark(const CameraRecord& camera);

// Checks the tool of `mode` (1 manual, 2 schedule, 3 motion) and clears the
// two others; mode 0 clears all three. Hold the busy flag meanwhile.
void SetRecordToolMarks(ui::ToolBars& toolbars, std::int32_t mode);

}  // namespace pv::viewer
