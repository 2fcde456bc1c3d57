// A camera to watch: serves a family-2 picture stream ("/mjpeg.cgi") of
// ffmpeg's moving test pattern on 127.0.0.1 until Ctrl-C, so the control
// host can show it:
//
//   kitcamera [port=0] [pictures=60] [WxH=640x480]
//   controlhost --set RemoteHost=127.0.0.1 --set RemotePort=<port>
//               --set Protocol=2 --set DisplayDelay=0 --call Run
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "picture_kit.h"
#include "stream_camera.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int) {
    stopRequested = 1;
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 2 ? std::atoi(argv[2]) : 60;
    int width = 640, height = 480;
    if (argc > 3 && std::sscanf(argv[3], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "kitcamera: size as WxH, not %s\n", argv[3]);
        return 2;
    }
    pv::testkit::StreamCameraOptions options;
    options.port = static_cast<uint16_t>(argc > 1 ? std::atoi(argv[1]) : 0);
    options.pictures = pv::testkit::PatternJpegs(count, width, height);
    if (options.pictures.empty()) {
        std::fprintf(stderr, "kitcamera: ffmpeg could not make the pictures\n");
        return 1;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    pv::testkit::StreamCamera camera(options);
    std::printf("kitcamera: family-2 stream on 127.0.0.1:%u (Ctrl-C ends)\n", camera.port());
    std::fflush(stdout);
    while (stopRequested == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return 0;
}
