// The zoom view's edge cursors: every tick of tmrZoom looks where the mouse
// pointer is and, while the enlarged picture is larger than the viewport,
// gives the zoom picture an arrow cursor pointing to the edge band under the
// pointer (the bands where a left click moves the picture), or the default
// pointer elsewhere. A tick that fails shows its box once, not at every
// tick, until a tick succeeds again.
#pragma once

#include <QCursor>

#include <map>
#include <string>

#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class ZoomEdgeCursors {
public:
    explicit ZoomEdgeCursors(ViewerContext& context) : c_(context) {}

    // The tick of tmrZoom; reports its own errors.
    void tmrZoom_Timer();
    // The cursor file shown now, relative to the language folder; empty for
    // the default pointer.
    const std::string& ShownCursorFile() const { return shown_; }

private:
    void Tick();
    void ShowDefault();
    void Show(const std::string& file);

    ViewerContext& c_;
    // Cursor files are read once and kept.
    std::map<std::string, QCursor> cursors_;
    std::string shown_;
    bool failing_ = false;
};

}  // namespace pv::viewer
