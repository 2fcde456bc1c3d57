// A real server program (tinyproxy, nginx) started by a test in the
// foreground on a free loopback port, from a temporary folder, and stopped
// by its process id.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "child_process.h"
#include "temp_folder.h"

namespace pv::testkit {

// A loopback port that was free a moment ago (bound to port 0, released).
int PickFreePort();

class PeerProcess {
public:
    PeerProcess() = default;
    ~PeerProcess() { stop(); }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // Starts the program with `args` (argv[0] is the program path) once per
    // try on a fresh free port: `makeArgs(port)` writes the configuration and
    // gives the argument list. Success when the port accepts a connection
    // within the bound while the program still runs. Start peers from the
    // test's own thread (see ChildProcess).
    bool start(const std::function<std::vector<std::string>(int port)>& makeArgs, int tries = 5);
    // Starts the program once on a given loopback address and port (a
    // server that a client can only reach on its protocol's own port).
    bool startAt(const std::string& host, int port, const std::vector<std::string>& args);
    int port() const { return port_; }
    pid_t pid() const { return process_.pid(); }
    bool running() { return process_.running(); }
    // SIGTERM, then SIGKILL after a bound; reaps the process.
    void stop() { process_.Stop(); }

private:
    bool waitAccepting(const std::string& host, int port, std::chrono::milliseconds bound);

    ChildProcess process_;
    int port_ = 0;
};

}  // namespace pv::testkit
