/*
 * Writes a tinyproxy configuration for the port it is given and runs the proxy on it; -d keeps
 * tinyproxy in the foreground, so the started process is the proxy itself.
 */
#include "tinyproxy_peer.h"

#include <vector>

namespace pv::testkit {

TinyproxyPeer::TinyproxyPeer(const std::string& basicAuth) {
    started_ = process_.start([&](int port) {
        std::string conf = "Port " + std::to_string(port) +
                           "\nListen 127.0.0.1\nTimeout 10\nAllow 127.0.0.1\n"
                           "LogLevel Info\nMaxClients 16\n";
        if (!basicAuth.empty()) {
            conf += "BasicAuth " + basicAuth + "\n";
        }
        dir_.write("tinyproxy.conf", conf);
        return std::vector<std::string>{kProgram, "-d", "-c",
                                        (dir_.path() / "tinyproxy.conf").string()};
    });
}

}  // namespace pv::testkit
