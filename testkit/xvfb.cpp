#include "xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace pv::testkit {

Xvfb::Xvfb(const std::string& screen) {
    // One server of the tests starts at a time: two that race for one free
    // display can leave the winner without its socket (the loser cleans up
    // what it took for its own), and the winner's clients then fail to
    // connect. The lock goes with its descriptor, at the latest when this
    // constructor ends.
    const int startLock =
        ::open("/tmp/pv-test-xvfb-start.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (startLock >= 0) {
        ::flock(startLock, LOCK_EX);
    }
    struct LockRelease {
        int fd;
        ~LockRelease() {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    } release{startLock};
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    // -displayfd: Xvfb chooses a free display and writes its number to fd 3.
    server_ = ChildProcess(
        {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp"},
        {.passFd = fds[1]});
    ::close(fds[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pollfd p{fds[0], POLLIN, 0};
    while (server_.started() && std::chrono::steady_clock::now() < deadline &&
           ::poll(&p, 1, 1000) >= 0) {
        char c = 0;
        if ((p.revents & (POLLIN | POLLHUP)) == 0) {
            continue;
        }
        if (::read(fds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number += c;
    }
    ::close(fds[0]);
    if (!number.empty()) {
        display_ = ":" + number;
    }
}

std::vector<std::string> Xvfb::Environment() const {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb",
            std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                ":strict_string_checks=0:intercept_strndup=0"};
}

}  // namespace pv::testkit
