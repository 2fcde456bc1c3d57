#include "xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace pv::testkit {

Xvfb::Xvfb(const std::string& screen) {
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
