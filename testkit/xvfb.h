// A private X server for tests that check what a real window shows: Xvfb on
// a display number it picks itself, stopped when the object goes.
#pragma once

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "child_process.h"

namespace pv::testing {

class Xvfb {
public:
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) {
            return;
        }
        // -displayfd: Xvfb chooses a free display and writes its number to fd 3.
        pid_ = Start(
            {"/usr/bin/Xvfb", "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
            {.passFd = fds[1]});
        close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (pid_ > 0 && poll(&p, 1, 10000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') {
                break;
            }
            number += c;
        }
        close(fds[0]);
        if (!number.empty()) {
            display_ = ":" + number;
        }
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            WaitFor(pid_, std::chrono::seconds(10));
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }

    // The environment entries of a program that shows its windows on this
    // server.
    std::vector<std::string> ClientEnvironment() const {
        // The X keyboard library reads a string past its end under the
        // strict string checks of the sanitizer build; that is not our code.
        const char* asan = std::getenv("ASAN_OPTIONS");
        return {"DISPLAY=" + display_, "QT_QPA_PLATFORM=xcb",
                std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                    ":strict_string_checks=0"};
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace pv::testing
