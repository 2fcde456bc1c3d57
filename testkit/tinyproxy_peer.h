// tinyproxy, the Debian HTTP proxy, started by a test on a free loopback
// port from a temporary folder, optionally with Basic proxy authorization
// ("user password"); stopped with the object.
#pragma once

#include <string>

#include "peer_process.h"

namespace pv::testkit {

class TinyproxyPeer {
public:
    static constexpr const char* kProgram = "/usr/bin/tinyproxy";

    explicit TinyproxyPeer(const std::string& basicAuth = "");
    bool started() const { return started_; }
    int port() const { return process_.port(); }

private:
    TempDir dir_;
    PeerProcess process_;
    bool started_ = false;
};

}  // namespace pv::testkit
