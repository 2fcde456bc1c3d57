// A real server program (tinyproxy, nginx) started by a test in the
// foreground on a free loopback port, from a temporary folder, and stopped
// by its process id.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pv::testkit {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    void write(const std::filesystem::path& relative, const std::string& content) const;

private:
    std::filesystem::path path_;
};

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
    // within the bound while the program still runs.
    bool start(const std::function<std::vector<std::string>(int port)>& makeArgs, int tries = 5);
    int port() const { return port_; }
    pid_t pid() const { return pid_; }
    bool running();
    // SIGTERM, then SIGKILL after a bound; reaps the process.
    void stop();

private:
    bool launch(const std::vector<std::string>& args);
    bool waitAccepting(int port, std::chrono::milliseconds bound);

    pid_t pid_ = -1;
    int port_ = 0;
};

// True when the program is installed.
bool ProgramExists(const std::string& path);

}  // namespace pv::testkit
