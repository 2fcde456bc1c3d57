// Snapshots and captures of one image control: the request desk where the
// host leaves a file name (and a capture size) for the next frame, served by
// the snapshot stage of the frame pipeline (snapshot_feature.cpp).
#pragma once

#include "imagecontrol/media/snapshot_desk.h"

namespace pv::imagecontrol {

struct SnapshotState {
    media::SnapshotDesk Desk;
};

}  // namespace pv::imagecontrol
