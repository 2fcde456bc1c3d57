// Sixteen cameras to watch: starts the camera kit's loopback cameras (the
// HTTP families 1, 2, 4 and 50 in turn, each with a picture of its own) on
// 127.0.0.1, writes the viewer's camera profile of them into a program
// folder, and serves until SIGINT or SIGTERM:
//
//   kitfleet PROGRAM_FOLDER [count=16] [WxH=320x240] [pictures-per-second=10]
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "camera_fleet.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) {
    stopRequested = 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: kitfleet PROGRAM_FOLDER [count] [WxH] [pictures-per-second]\n");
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
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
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
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return 0;
}
