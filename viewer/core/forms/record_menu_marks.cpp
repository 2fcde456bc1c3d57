/*
 * Works out which record mark a camera shows and sets the three record tools to match, so that one
 * mode is marked at a time.
 */
#include "viewer/core/forms/record_menu_marks.h"

namespace pv::viewer {

std::optional<std::int32_t> ShownRecordMark(const CameraRecord& camera) {
    switch (camera.RecordMode) {
        case 0:
            return 0;
        case 1:
            // Mode 1 is marked only while the camera is recording.
            return camera.IsRecording ? 1 : 0;
        case 2:
        case 3:
            return camera.RecordMode;
        default:
            // An unknown mode yields no mark value, which differs from 0.
            return std::nullopt;
    }
}

// Mode 0 clears all three.
void SetRecordToolMarks(ui::ToolBars& toolbars, std::int32_t mode) {
    toolbars.Tools(kManualRecordTool).SetState(mode == 1 ? 1 : 0);
    toolbars.Tools(kScheduleRecordTool).SetState(mode == 2 ? 1 : 0);
    toolbars.Tools(kMotionRecordTool).SetState(mode == 3 ? 1 : 0);
}

}  // namespace pv::viewer
