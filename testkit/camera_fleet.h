// Up to sixteen of the kit's loopback cameras side by side, in turn of the
// HTTP families 1, 2, 4 and 50 (or the families chosen), each streaming its own picture (one colour
// per camera with a white square top left) or all the same test pattern
// series, and the viewer's camera profile
// that points at them. A camera can be dropped (its connections end, nothing
// answers) and brought back on the same port.
#pragma once

#include <QImage>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "pv/base/unique_fd.h"
#include "stream_camera.h"

namespace pv::testkit {

struct FleetOptions {
    int count = 16;
    int width = 320;
    int height = 240;
    std::chrono::milliseconds interval{100};
    // The families the cameras take in turn.
    std::vector<std::int32_t> families{1, 2, 4, 50};
    // Every camera serves the same series of ffmpeg's test pattern (the
    // pictures of a real scene's size and detail, for benchmarks) instead of
    // its own colour.
    bool patterned = false;
};

class CameraFleet {
public:
    explicit CameraFleet(FleetOptions options);
    ~CameraFleet();
    CameraFleet(const CameraFleet&) = delete;
    CameraFleet& operator=(const CameraFleet&) = delete;

    int Count() const { return static_cast<int>(cameras_.size()); }
    // Camera i (1-based): its family, port, picture (the first of the
    // series when patterned) and stream.
    std::int32_t Family(int i) const;
    std::uint16_t Port(int i) const;
    const QImage& Picture(int i) const;
    StreamCamera& Camera(int i) const;
    std::vector<QImage> Pictures() const;

    // Camera i stops: its connections end and its port refuses. The port
    // stays held (bound, not listening), so that no outgoing connection of
    // this machine takes it as its own port meanwhile.
    void Drop(int i);
    // Camera i serves again on its port.
    void Restore(int i);

    // The viewer's camera profile of the fleet, cameras in slots 1 to
    // Count(), each started at the program's start.
    bool WriteProfile(const std::filesystem::path& programFolder) const;

private:
    StreamCameraOptions OptionsOf(int i, std::uint16_t port) const;

    FleetOptions options_;
    std::vector<QImage> pictures_;
    std::vector<std::string> jpegs_;  // camera i's pictures: jpegs_[i - 1], or all when patterned
    std::vector<std::uint16_t> ports_;
    std::vector<std::unique_ptr<StreamCamera>> cameras_;
    std::vector<base::UniqueFd> heldPorts_;
};

}  // namespace pv::testkit
