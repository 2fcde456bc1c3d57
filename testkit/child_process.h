// The one way tests start other programs (the suite's own tools, Xvfb, real
// peers such as tinyproxy, nginx and ffmpeg): an argument list without a
// shell, this process's environment with some variables replaced, and a
// child that dies with the thread that started it, so that no program
// outlives a test that crashed or ran out of time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace pv::testkit {

struct SpawnOptions {
    std::vector<std::string> env;  // "NAME=value" entries that replace or add to ours
    std::string stdoutFile;        // empty: inherited (or discarded when quiet)
    std::string stderrFile;        // empty: inherited (or discarded when quiet)
    bool quiet = false;            // standard input, output and error on /dev/null
    int passFd = -1;               // kept open in the child as descriptor 3
};

// A started program, stopped (SIGTERM, then SIGKILL) and reaped with the
// object. The child gets SIGKILL when the thread that started it ends: start
// long-lived programs from the test's own thread.
class ChildProcess {
public:
    ChildProcess() = default;
    explicit ChildProcess(const std::vector<std::string>& argv, const SpawnOptions& options = {});
    ~ChildProcess() { Stop(); }
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return started_; }
    pid_t pid() const { return pid_; }
    // True while the program has not ended.
    bool running();
    // The exit code once the program ended within `bound` (-1 when a signal
    // ended it), or nothing while it still runs.
    std::optional<int> WaitFor(std::chrono::milliseconds bound);
    // SIGTERM, then SIGKILL when the program has not ended within `grace`.
    void Stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

private:
    bool started_ = false;
    pid_t pid_ = -1;  // -1 once reaped
    std::optional<int> exitCode_;
};

// Runs a program to its end: its exit code, or -1 when it could not be
// started, a signal ended it, or it ran longer than `bound` (then it is
// killed).
int Run(const std::vector<std::string>& argv, const SpawnOptions& options = {},
        std::chrono::milliseconds bound = std::chrono::minutes(5));

struct ProgramResult {
    int exitCode = -1;   // as Run gives it
    std::string output;  // standard output
};

// Runs a program to its end and collects its standard output.
ProgramResult RunForOutput(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// True when `path` names an executable file.
bool ProgramExists(const std::string& path);

// The file a program name runs: as given when it holds a slash, else the
// first executable of that name on PATH (the name itself when none is).
std::string FindProgram(const std::string& name);

}  // namespace pv::testkit
