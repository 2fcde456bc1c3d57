/*
 * Gives two stage hooks their default behaviour from the server state; the open-file flag is
 * cleared only while the recording lock is held.
 */
#include "imagecontrol/frames/frame_stages.h"

#include <mutex>

#include "imagecontrol/control/server_state.h"

namespace pv::imagecontrol::frames {

bool FrameStages::WantsFullSize(const ServerState& s) const {
    return s.MotionDetectMode.load() > 0 || s.SnapshotRequest.load() != 0 ||
           s.RecordRequest.load() != 0;
}

void FrameStages::PictureSizeChanged(ServerState& s) {
    std::lock_guard lock(s.AviLock);
    s.RecordFileOpen = 0;
}

}  // namespace pv::imagecontrol::frames
