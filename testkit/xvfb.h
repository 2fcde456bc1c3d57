// A private X server for tests that check what a real window shows: Xvfb on
// a display number it picks itself, stopped when the object goes.
#pragma once

#include <string>
#include <vector>

#include "child_process.h"

namespace pv::testkit {

class Xvfb {
public:
    // A screen of `screen` ("WxHxDepth").
    explicit Xvfb(const std::string& screen = "1024x768x24");
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // ":N", or empty when the server did not start.
    const std::string& display() const { return display_; }
    // The variables a program needs to show its windows on this server with
    // Qt's X platform. The X keyboard library reads strings past their end
    // under the sanitizer build's strict string checks and strndup
    // interception; that library is not ours to check, everything else stays
    // checked.
    std::vector<std::string> Environment() const;

private:
    ChildProcess server_;
    std::string display_;
};

}  // namespace pv::testkit
