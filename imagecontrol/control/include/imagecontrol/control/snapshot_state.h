// Snapshots and captures of one image control: the pending request and its
// file, served by the snapshot stage of the frame pipeline
// (snapshot_feature.cpp).
#pragma once

#include <atomic>
#include <cstdint>

#include "pv/base/guarded.h"

namespace pv::imagecontrol {

struct SnapshotState {
    std::atomic<int32_t> SnapshotRequest{0};
    std::atomic<int32_t> CaptureSize{0};
    base::TextField<264> SnapshotFile{""};
};

}  // namespace pv::imagecontrol
