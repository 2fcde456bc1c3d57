// Sixteen cameras to watch: starts the camera kit's loopback cameras (the
// HTTP families 1, 2, 4 and 50 in turn) on 127.0.0.1, writes the viewer's
// camera profile of them (pelorixpro.ini) into a data folder, and serves
// until SIGINT or SIGTERM. On SIGUSR1 it prints the pictures its cameras have
// sent so far ("kitfleet: sent N"), for benchmarks.
//
// The pictures: "live" (the default) look like a live camera's, a moving
// pattern with the camera's number and the time of day; "pattern" is the same
// series of ffmpeg's test pattern from every camera (benchmarks that compare
// with another program serve both the same pictures); "colours" is one still
// picture of its own colour per camera.
//
//   kitfleet DATA_FOLDER [count=16] [WxH=640x480] [pictures-per-second=25]
//            [families=1,2,4,50] [live|pattern|colours]
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "camera_fleet.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t countRequested = 0;

void OnSignal(int) {
    stopRequested = 1;
}

void OnCountSignal(int) {
    countRequested = 1;
}

// "1,2" -> {1, 2}; empty when a family is not a number.
std::vector<std::int32_t> ParseFamilies(const std::string& text) {
    std::vector<std::int32_t> families;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        if (item.empty() || item.find_first_not_of("0123456789") != std::string::npos) {
            return {};
        }
        families.push_back(std::atoi(item.c_str()));
        at = comma + 1;
    }
    return families;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: kitfleet DATA_FOLDER [count] [WxH] [pictures-per-second] "
                     "[families] [live|pattern|colours]\n");
        return 2;
    }
    pv::testkit::FleetOptions options;
    options.count = argc > 2 ? std::atoi(argv[2]) : 16;
    options.width = 640;
    options.height = 480;
    options.pictures = pv::testkit::FleetPictures::kLive;
    // The fleet may serve for hours: it counts its pictures, nothing more.
    options.recordSent = false;
    if (argc > 3 && std::sscanf(argv[3], "%dx%d", &options.width, &options.height) != 2) {
        std::fprintf(stderr, "kitfleet: size as WxH, not %s\n", argv[3]);
        return 2;
    }
    const int rate = argc > 4 ? std::atoi(argv[4]) : 25;
    if (options.count < 1 || options.count > 16 || rate < 1 || rate > 100) {
        std::fprintf(stderr, "kitfleet: 1 to 16 cameras, 1 to 100 pictures a second\n");
        return 2;
    }
    options.interval = std::chrono::milliseconds(1000 / rate);
    if (argc > 5) {
        options.families = ParseFamilies(argv[5]);
        if (options.families.empty()) {
            std::fprintf(stderr, "kitfleet: families as 1,2,4,50, not %s\n", argv[5]);
            return 2;
        }
    }
    if (argc > 6) {
        const std::string kind = argv[6];
        if (kind == "pattern") {
            options.pictures = pv::testkit::FleetPictures::kPattern;
        } else if (kind == "colours") {
            options.pictures = pv::testkit::FleetPictures::kColours;
        } else if (kind != "live") {
            std::fprintf(stderr, "kitfleet: pictures live, pattern or colours, not %s\n", argv[6]);
            return 2;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGUSR1, OnCountSignal);
    if (options.pictures == pv::testkit::FleetPictures::kLive &&
        (options.width % 16 != 0 || options.height % 16 != 0 || options.height <= 64)) {
        std::fprintf(stderr,
                     "kitfleet: live pictures are whole blocks of 16 pixels, above 64 high\n");
        return 2;
    }
    pv::testkit::CameraFleet fleet(options);
    if (!fleet.WriteProfile(argv[1])) {
        std::fprintf(stderr, "kitfleet: cannot write the camera profile in %s\n", argv[1]);
        return 1;
    }
    for (int i = 1; i <= fleet.Count(); ++i) {
        std::printf("kitfleet: camera %d, family %d, on 127.0.0.1:%u\n", i, fleet.Family(i),
                    fleet.Port(i));
    }
    std::fflush(stdout);
    while (stopRequested == 0) {
        if (countRequested != 0) {
            countRequested = 0;
            std::size_t sent = 0;
            for (int i = 1; i <= fleet.Count(); ++i) {
                sent += fleet.Camera(i).sentCount();
            }
            std::printf("kitfleet: sent %zu\n", sent);
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}
