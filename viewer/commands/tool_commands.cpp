#include "viewer/commands/tool_commands.h"

#include "viewer/core/forms/record_menu_marks.h"

namespace pv::viewer {

void ToolCommands::tbr_ToolClick(const ui::Tool& tool) {
    if (c_.window.MenuBusy) {
        return;
    }
    const std::string& id = tool.ID();
    const bool recordTool =
        id == kManualRecordTool || id == kScheduleRecordTool || id == kMotionRecordTool;
    if (!recordTool || !c_.state.Cameras(c_.state.CurrentCamera).Assign) {
        return;
    }
    RecordingServices& recording = *services_.recording;
    if (id == kManualRecordTool) {
        recording.ToggleManualRecord(0);
    } else if (id == kScheduleRecordTool) {
        recording.ToggleScheduleRecord(0);
    } else {
        recording.ToggleMotionRecord(0);
    }
}

}  // namespace pv::viewer
