// Snapshots and captures: the pending request (snapshot_state.h) and its
// stage of the frame pipeline. The JPEG writer and the members Snapshot and
// Capture join here; until then a pending request only keeps the frames at
// full size.
#include "imagecontrol/control/feature.h"

namespace pv::imagecontrol {

namespace {

class SnapshotStage final : public frames::FrameStages {
public:
    explicit SnapshotStage(std::shared_ptr<SnapshotState> snapshot)
        : snapshot_(std::move(snapshot)) {}

    bool WantsFullSize() const override { return snapshot_->SnapshotRequest.load() != 0; }

private:
    std::shared_ptr<SnapshotState> snapshot_;
};

class SnapshotFeature final : public Feature {
public:
    explicit SnapshotFeature(FeatureHost& host) {
        host.records().frames->AddStage(std::make_shared<SnapshotStage>(host.records().snapshot));
    }

    void RegisterMembers(const MemberRegistry&) override {}
};

}  // namespace

std::unique_ptr<Feature> MakeSnapshotFeature(FeatureHost& host) {
    return std::make_unique<SnapshotFeature>(host);
}

}  // namespace pv::imagecontrol
