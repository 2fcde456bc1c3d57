#include "netns_pair.h"

#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace pv::testkit {

ProgramResult RunProgram(const std::vector<std::string>& argv) {
    ProgramResult result;
    if (argv.empty()) {
        return result;
    }
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (rc == 0) {
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(pipeFds[0], chunk, sizeof chunk)) > 0) {
            result.output.append(chunk, static_cast<size_t>(n));
        }
    }
    ::close(pipeFds[0]);
    if (rc != 0) {
        return result;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string NetnsScript() {
    const char* source = std::getenv("PV_SOURCE_DIR");
    return std::string(source != nullptr ? source : ".") + "/scripts/netns-pair.sh";
}

NetnsPair::NetnsPair() {
    std::random_device random;
    id_ = std::to_string(::getpid()) + "-" + std::to_string(random() % 1000000000u);
    const ProgramResult up = RunProgram({NetnsScript(), "up", id_});
    if (up.exitCode != 0) {
        throw std::runtime_error("netns-pair.sh up failed");
    }
    std::map<std::string, std::string> values;
    std::istringstream lines(up.output);
    for (std::string line; std::getline(lines, line);) {
        if (const size_t eq = line.find('='); eq != std::string::npos) {
            values[line.substr(0, eq)] = line.substr(eq + 1);
        }
    }
    nsA_ = values["NS_A"];
    nsB_ = values["NS_B"];
    ifA_ = values["IF_A"];
    ifB_ = values["IF_B"];
    addrA_ = values["ADDR_A"];
    addrB_ = values["ADDR_B"];
    broadcast_ = values["BROADCAST"];
}

NetnsPair::~NetnsPair() {
    RunProgram({NetnsScript(), "down", id_});
}

ScopedNetns::ScopedNetns(const std::string& name) {
    original_ = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = ::open(("/run/netns/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    const bool ok = original_ >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    if (target >= 0) {
        ::close(target);
    }
    if (!ok) {
        if (original_ >= 0) {
            ::close(original_);
        }
        throw std::runtime_error("cannot enter network namespace " + name);
    }
}

ScopedNetns::~ScopedNetns() {
    if (::setns(original_, CLONE_NEWNET) != 0) {
        std::abort();  // a thread left in a test namespace would escape the guard's checks
    }
    ::close(original_);
}

}  // namespace pv::testkit
