// Sixteen cameras to watch: starts the camera kit's loopback cameras (the
// HTTP families 1, 2, 4 and 50 in turn, each with a picture of its own) on
// 127.0.0.1, writes the viewer's camera profile of them into a program
// folder, and serves until SIGINT or SIGTERM. On SIGUSR1 it prints the
// pictures its cameras have sent so far ("kitfleet: sent N"), for benchmarks.
// With "pattern", every camera serves the same series of ffmpeg's test
// pattern instead of its own colour (benchmarks that compare with another
// program serve both the same pictures).
//
//   kitfleet PROGRAM_FOLDER [count=16] [WxH=320x240] [pictures-per-second=10]
//            [families=1,2,4,50] [pattern]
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
                     "usage: kitfleet PROGRAM_FOLDER [count] [WxH] [pictures-per-second] "
                     "[families] [pattern]\n");
        return 2;
    }
    pv::testkit::FleetOptions options;
    options.count = argc > 2 ? std::atoi(argv[2]) : 16;
    if (argc > 3 && std::sscanf(argv[3], "%dx%d", &options.width, &options.height) != 2) {
        std::fprintf(stderr, "kitfleet: size as WxH, not %s\n", argv[3]);
        return 2;
    }
    const int rate = argc > 4 ? std::atoi(argv[4]) : 10;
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
        if (std::string(argv[6]) != "pattern") {
            std::fprintf(stderr, "kitfleet: the last argument is \"pattern\", not %s\n", argv[6]);
            return 2;
        }
        options.patterned = true;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGUSR1, OnCountSignal);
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
                sent += fleet.Camera(i).sentPictures().size();
            }
            std::printf("kitfleet: sent %zu\n", sent);
            std::fflush(stdout);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}
