// nginx, the Debian web server, started by a test on a free loopback port
// serving the files a test writes below its root (www/ of a temporary
// folder); stopped with the object.
#pragma once

#include <filesystem>
#include <string_view>

#include "peer_process.h"

namespace pv::testkit {

class NginxSite {
public:
    static constexpr const char* kProgram = "/usr/sbin/nginx";

    NginxSite();
    // A file below the site's root, e.g. "Content.htm".
    void Write(const std::filesystem::path& relative, std::string_view content) const;
    bool started() const { return started_; }
    int port() const { return process_.port(); }

private:
    TempFolder dir_;
    PeerProcess process_;
    bool started_ = false;
};

}  // namespace pv::testkit
