// Up to sixteen of the kit's loopback cameras side by side, in turn of the
// HTTP families 1, 2, 4 and 50 (or the families chosen), each streaming its
// own picture (one colour per camera with a white square top left), or all
// the same test pattern series, or pictures that look live (live_pictures.h:
// a moving pattern, the camera's number and the time of day), and the
// viewer's camera profile that points at them. A camera can be dropped (its
// connections end, nothing answers) and brought back on the same port, or
// refuse every login.
#pragma once

#include <QImage>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pv/base/unique_fd.h"
#include "stream_camera.h"

namespace pv::testkit {

enum class FleetPictures {
    kColours,  // one still picture of its own colour per camera
    // Every camera serves the same series of ffmpeg's test pattern (the
    // pictures of a real scene's size and detail, for benchmarks).
    kPattern,
    kLive,  // live_pictures.h; width and height whole blocks of 16 pixels
};

struct FleetOptions {
    int count = 16;
    int width = 320;
    int height = 240;
    std::chrono::milliseconds interval{100};
    // The families the cameras take in turn.
    std::vector<std::int32_t> families{1, 2, 4, 50};
    FleetPictures pictures = FleetPictures::kColours;
    // Keep the index of every picture sent; without, only their count (a
    // fleet that serves for hours).
    bool recordSent = true;
    // Cameras (1-based) that refuse the account: every request is answered
    // "401 Unauthorized".
    std::vector<int> refusingLogin;
    // Cameras (1-based) that the profile gives pan/tilt and output triggers.
    std::vector<int> panTiltAndTriggers;
    // Cameras (1-based) whose other pages (a firmware upload) a server of
    // the test's own serves beside their stream (StreamCameraOptions'
    // pagePaths and pagesPort).
    struct OtherPages {
        int camera = 0;
        std::vector<std::string> paths;
        std::uint16_t port = 0;
    };
    std::vector<OtherPages> otherPages;
};

class CameraFleet {
public:
    explicit CameraFleet(FleetOptions options);
    ~CameraFleet();
    CameraFleet(const CameraFleet&) = delete;
    CameraFleet& operator=(const CameraFleet&) = delete;

    int Count() const { return static_cast<int>(cameras_.size()); }
    // Camera i (1-based): its family, port, picture (the first of the
    // series or of the loop) and stream.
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

    // The viewer's camera profile of the fleet (pelorixpro.ini in the data
    // folder), cameras in slots 1 to Count(), each started at the program's
    // start.
    bool WriteProfile(const std::filesystem::path& dataFolder) const;

private:
    StreamCameraOptions OptionsOf(int i, std::uint16_t port) const;

    FleetOptions options_;
    std::vector<QImage> pictures_;
    std::vector<std::string> jpegs_;  // camera i's picture: jpegs_[i - 1], or all the pattern's
    std::vector<std::shared_ptr<const PictureFeed>> feeds_;  // live: camera i's, feeds_[i - 1]
    std::vector<std::uint16_t> ports_;
    std::vector<std::unique_ptr<StreamCamera>> cameras_;
    std::vector<base::UniqueFd> heldPorts_;
};

}  // namespace pv::testkit
