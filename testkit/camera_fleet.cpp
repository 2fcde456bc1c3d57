/*
 * Runs a set of loopback cameras for tests. The constructor checks the options, prepares the
 * pictures of the chosen kind, then starts the cameras one by one and notes the port each reports.
 * Camera i is found at index i - 1 of the per-camera vectors, which therefore grow in step.
 * Dropping a camera puts a held port in its place, and restoring it reverses that with the same
 * options. Since ports do not change, a written profile stays valid through both.
 */
#include "camera_fleet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <thread>

#include "live_pictures.h"
#include "picture_kit.h"
#include "pv/viewer/core/camera_profile.h"
#include "pv/viewer/core/global_state.h"

namespace pv::testkit {

namespace {

// Colours far apart, one per camera.
constexpr std::uint32_t kColours[16] = {
    0xC00000, 0x00A000, 0x0000C0, 0xC0C000, 0xC000C0, 0x00C0C0, 0x804000, 0x408000,
    0x004080, 0x800080, 0x808080, 0xFF8080, 0x80FF80, 0x8080FF, 0x202020, 0xFFA000,
};

// The length of the test pattern series a patterned fleet serves.
constexpr int kPatternPictures = 30;

// A TCP socket bound to 127.0.0.1:port that does not listen: connections
// to the port are refused, and the port is not handed out to another
// socket while it is held.
base::UniqueFd HoldPort(std::uint16_t port) {
    // The result is empty if the socket cannot be made or bound, and the caller then goes on
    // without a hold.
    base::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd) {
        return fd;
    }
    // Connections of the camera that has just stopped can linger on the port. Without this option
    // they could make the bind fail.
    const int on = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        return base::UniqueFd();
    }
    return fd;
}

// The live pictures of cameras 1 to `count`, sharing one clock band; their
// loops are encoded side by side, a thread each.
std::vector<std::shared_ptr<const PictureFeed>> LiveFeeds(int count, int width, int height) {
    const auto band = std::make_shared<LiveClockBand>(width);
    // Both vectors get their full size before a thread starts. Each thread writes only to its own
    // elements and nothing is reallocated, so no lock is needed.
    std::vector<std::shared_ptr<const PictureFeed>> feeds(static_cast<std::size_t>(count));
    std::vector<std::exception_ptr> failures(feeds.size());
    std::vector<std::thread> encoders;
    for (std::size_t k = 0; k < feeds.size(); ++k) {
        // k is captured by value because the loop goes on changing it. The rest is captured by
        // reference, which holds because the threads are joined before the function returns.
        encoders.emplace_back([&, k] {
            try {
                feeds[k] = std::make_shared<LivePictures>(static_cast<int>(k) + 1, height, band);
            } catch (...) {
                // An exception that left the thread's function would end the process, so it is
                // kept for the calling thread.
                failures[k] = std::current_exception();
            }
        });
    }
    // All threads are joined before a failure is looked at, since destroying a running std::thread
    // ends the process. If several failed, the one with the lowest camera number is reported.
    for (std::thread& encoder : encoders) {
        encoder.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    return feeds;
}

}  // namespace

CameraFleet::CameraFleet(FleetOptions options) : options_(options) {
    if (options_.count < 1 || options_.count > 16) {
        throw std::invalid_argument("a fleet has 1 to 16 cameras");
    }
    for (const std::int32_t family : options_.families) {
        if (family != 1 && family != 2 && family != 4 && family != 50) {
            throw std::invalid_argument("a fleet camera is of family 1, 2, 4 or 50");
        }
    }
    // The loop above accepts an empty list, but Family() divides by its size.
    if (options_.families.empty()) {
        throw std::invalid_argument("a fleet needs a family");
    }
    if (options_.pictures == FleetPictures::kPattern) {
        jpegs_ = PatternJpegs(kPatternPictures, options_.width, options_.height);
        if (jpegs_.empty()) {
            throw std::runtime_error("no test pattern pictures (ffmpeg)");
        }
    }
    if (options_.pictures == FleetPictures::kLive) {
        feeds_ = LiveFeeds(options_.count, options_.width, options_.height);
    }
    // The order within a round matters: OptionsOf() reads the camera's JPEG or feed, so these must
    // be there before the camera is made.
    for (int i = 1; i <= options_.count; ++i) {
        if (options_.pictures == FleetPictures::kPattern) {
            // This picture has been through JPEG, so it already contains the compression loss. In
            // the one-colour case below, the picture kept is the one before encoding.
            pictures_.push_back(DecodeReference(jpegs_.front()));
        } else if (options_.pictures == FleetPictures::kLive) {
            pictures_.push_back(LiveLoopPicture(i, 0, options_.width, options_.height));
        } else {
            pictures_.push_back(MarkedPicture(options_.width, options_.height,
                                              kColours[static_cast<std::size_t>(i - 1)]));
            jpegs_.push_back(EncodeJpeg(pictures_.back()));
        }
        cameras_.push_back(std::make_unique<StreamCamera>(OptionsOf(i, 0)));
        ports_.push_back(cameras_.back()->port());
        // An empty place keeps this vector as long as cameras_, so that Drop() can assign by
        // index.
        heldPorts_.emplace_back();
    }
}

CameraFleet::~CameraFleet() = default;

// Used for the first start with port 0 and by Restore() with the known port, so a restored camera
// gets the same settings as before.
StreamCameraOptions CameraFleet::OptionsOf(int i, std::uint16_t port) const {
    StreamCameraOptions options;
    const std::int32_t family = Family(i);
    // Families 1 and 2 share the last dialect.
    options.dialect = family == 4    ? StreamDialect::kGoform
                      : family == 50 ? StreamDialect::kPeer
                                     : StreamDialect::kCgi;
    options.port = port;
    switch (options_.pictures) {
        case FleetPictures::kColours:
            options.pictures = {jpegs_[static_cast<std::size_t>(i - 1)]};
            break;
        case FleetPictures::kPattern:
            options.pictures = jpegs_;
            break;
        case FleetPictures::kLive:
            options.feed = feeds_[static_cast<std::size_t>(i - 1)];
            break;
    }
    options.interval = options_.interval;
    options.recordSent = options_.recordSent;
    // If a camera is listed more than once, its last entry wins.
    for (const FleetOptions::OtherPages& pages : options_.otherPages) {
        if (pages.camera == i) {
            options.pagePaths = pages.paths;
            options.pagesPort = pages.port;
        }
    }
    if (std::find(options_.refusingLogin.begin(), options_.refusingLogin.end(), i) !=
        options_.refusingLogin.end()) {
        options.reply =
            "HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"kit\"\r\n"
            "Content-Length: 0\r\n\r\n";
    }
    return options;
}

std::int32_t CameraFleet::Family(int i) const {
    // With the families 1, 2, 4 and 50, camera 4 has index 3 and gets 50, and camera 5 has index 4
    // % 4 = 0 and gets 1 again. i must be at least 1.
    return options_.families[static_cast<std::size_t>(i - 1) % options_.families.size()];
}

std::uint16_t CameraFleet::Port(int i) const {
    // An i of 0 wraps to a huge index, so at() throws for it just as for a number past the last
    // camera.
    return ports_.at(static_cast<std::size_t>(i - 1));
}

const QImage& CameraFleet::Picture(int i) const {
    return pictures_.at(static_cast<std::size_t>(i - 1));
}

std::vector<QImage> CameraFleet::Pictures() const {
    return pictures_;
}

// The reference is valid until the camera is dropped. Restore() makes a new object, so it has to
// be fetched again after that.
StreamCamera& CameraFleet::Camera(int i) const {
    const auto& camera = cameras_.at(static_cast<std::size_t>(i - 1));
    if (!camera) {
        throw std::logic_error("the camera is dropped");
    }
    return *camera;
}

void CameraFleet::Drop(int i) {
    auto& camera = cameras_.at(static_cast<std::size_t>(i - 1));
    if (camera) {
        // The camera must be gone before the port is bound again, because its own socket occupies
        // it. Dropping a dropped camera does nothing.
        camera.reset();
        heldPorts_[static_cast<std::size_t>(i - 1)] = HoldPort(Port(i));
    }
}

void CameraFleet::Restore(int i) {
    auto& camera = cameras_.at(static_cast<std::size_t>(i - 1));
    if (!camera) {
        // The hold is released first, or the new camera could not bind the port. A camera that is
        // still running is left alone.
        heldPorts_[static_cast<std::size_t>(i - 1)] = base::UniqueFd();
        camera = std::make_unique<StreamCamera>(OptionsOf(i, Port(i)));
    }
}

bool CameraFleet::WriteProfile(const std::filesystem::path& dataFolder) const {
    viewer::GlobalState state;
    viewer::InitDefaults(state, {}, dataFolder, std::chrono::system_clock::now());
    for (int p = 1; p <= viewer::kDisplayPositions; ++p) {
        // Display position p shows camera p, also for positions beyond the fleet's size.
        state.CameraOrder(p) = static_cast<std::int16_t>(p);
    }
    state.CamCount = static_cast<std::int16_t>(Count());
    for (int i = 1; i <= Count(); ++i) {
        viewer::CameraRecord& rec = state.Cameras(i);
        rec.Assign = true;
        rec.Enable = true;
        rec.IPAddress = StreamCamera::kHost;
        rec.Port = Port(i);
        rec.Protocol = Family(i);
        rec.UserName = "kit";
        rec.Password = "kit";
        rec.ServerName = "Kit camera " + std::to_string(i);
        // Both abilities are given or withheld together.
        rec.SupplyPT = rec.SupplyTrig =
            std::ranges::find(options_.panTiltAndTriggers, i) != options_.panTiltAndTriggers.end();
    }
    return static_cast<bool>(viewer::SaveCameraConfig(state, state.CfgFileName));
}

}  // namespace pv::testkit
