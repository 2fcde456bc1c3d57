/*
 * Logs every failure under one text but shows a box only for the first.
 */
#include "viewer/commands/failure_box.h"

#include "platform/ui/entry_point.h"

namespace pv::viewer {

void FailureBox::Failed(const char* what) {
    ui::LogUiProblem(text_, what);
    if (!failing_) {
        // Set before the box opens, so a failure meanwhile is only logged.
        failing_ = true;
        runtime_.MsgBox(text_, ui::vbOKOnly);
    }
}

}  // namespace pv::viewer
