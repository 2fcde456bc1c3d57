// Runs a program with an argument list (no shell) and waits for it, for tests
// that start the suite's own command-line tools.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace pv::testing {

// Starts `argv` and returns its process id, or -1.
inline pid_t Start(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return -1;
    }
    return pid;
}

// The exit code of `pid`, or -1 when it did not exit normally.
inline int Wait(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

inline int Run(const std::vector<std::string>& argv) {
    return Wait(Start(argv));
}

}  // namespace pv::testing
