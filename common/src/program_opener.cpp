/*
 * Opens a file or a web address by handing it to an opener program and turning that program's exit
 * code into an OpenOutcome. The two open calls check their argument and then go through Launch,
 * which finds the opener, spawns it and polls for its exit for a limited time. A child still
 * running at the deadline counts as success and its pid is kept in running_. Later open calls and
 * the destructor collect such children without blocking.
 */
#include "pv/common/program_opener.h"

#include "pv/base/text.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "pv/base/spawn_setup.h"

extern char** environ;

namespace pv::common {
namespace {

// xdg-open's exit codes: 2 a file named does not exist, 3 a required tool (the associated
// program) could not be found.
constexpr int kOpenerFileMissing = 2;
constexpr int kOpenerNoProgram = 3;

std::optional<std::filesystem::path> FindProgram(const std::filesystem::path& program) {
    if (program.empty()) {
        return std::nullopt;
    }
    if (program.native().find('/') != std::string::npos) {
        // A path with a slash is not searched for and need only exist; if it cannot be executed,
        // the spawn fails later and gives StartFailed, not NoAssociatedProgram.
        return ::access(program.c_str(), F_OK) == 0 ? std::optional(program) : std::nullopt;
    }
    const char* path = std::getenv("PATH");
    std::string_view dirs = path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const std::size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        // An empty entry, as in /bin::/usr/bin, stands for the current folder. One after a
        // trailing colon is not reached, since the loop ends once dirs is empty.
        const std::filesystem::path candidate =
            std::filesystem::path(dir.empty() ? "." : std::string(dir)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace

AssociatedProgramOpener::AssociatedProgramOpener(std::filesystem::path opener,
                                                 std::chrono::milliseconds statusWait)
    : opener_(std::move(opener)), statusWait_(statusWait) {}

AssociatedProgramOpener::~AssociatedProgramOpener() {
    ReapFinished();
}

void AssociatedProgramOpener::ReapFinished() {
    std::erase_if(running_, [](pid_t pid) {
        int status = 0;
        const pid_t rc = ::waitpid(pid, &status, WNOHANG);
        // A result of 0 means the child still runs and its pid stays. ECHILD means there is no
        // such child left to wait for, so its pid is dropped too.
        return rc == pid || (rc < 0 && errno == ECHILD);
    });
}

OpenOutcome AssociatedProgramOpener::OpenWithAssociatedProgram(const std::filesystem::path& file) {
    ReapFinished();
    std::error_code ec;
    if (file.empty() || !std::filesystem::is_regular_file(file, ec)) {
        return OpenOutcome::FileMissing;
    }
    // An absolute path never begins with "-", so the opener cannot read it as an option.
    const std::filesystem::path target = std::filesystem::absolute(file, ec);
    if (ec) {
        return OpenOutcome::StartFailed;
    }
    return Launch(target.native());
}

OpenOutcome AssociatedProgramOpener::OpenWebAddress(std::string_view address) {
    ReapFinished();
    const auto startsWith = [address](std::string_view scheme) {
        return address.size() > scheme.size() && base::StartsWithIgnoreCase(address, scheme);
    };
    if (!startsWith("http://") && !startsWith("https://")) {
        return OpenOutcome::StartFailed;
    }
    return Launch(std::string(address));
}

OpenOutcome AssociatedProgramOpener::Launch(const std::string& argument) {
    const std::optional<std::filesystem::path> opener = FindProgram(opener_);
    if (!opener) {
        return OpenOutcome::NoAssociatedProgram;
    }
    base::SpawnSetup setup;
    if (!setup.Prepare()) {
        return OpenOutcome::StartFailed;
    }
    // argv takes writable pointers, so both strings are copied. No shell is involved: the argument
    // reaches the opener as one word, blanks included.
    std::string arg0 = opener->native();
    std::string arg1 = argument;
    char* argv[] = {arg0.data(), arg1.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, opener->c_str(), setup.actions(), setup.attr(), argv, environ) != 0) {
        return OpenOutcome::StartFailed;
    }
    const auto deadline = std::chrono::steady_clock::now() + statusWait_;
    for (;;) {
        int status = 0;
        const pid_t rc = ::waitpid(pid, &status, WNOHANG);
        if (rc == pid) {
            if (WIFEXITED(status)) {
                switch (WEXITSTATUS(status)) {
                    case 0:
                        return OpenOutcome::Opened;
                    case kOpenerFileMissing:
                        return OpenOutcome::FileMissing;
                    case kOpenerNoProgram:
                        return OpenOutcome::NoAssociatedProgram;
                    default:
                        return OpenOutcome::StartFailed;
                }
            }
            return OpenOutcome::StartFailed;
        }
        if (rc < 0 && errno != EINTR) {
            return OpenOutcome::StartFailed;
        }
        // The status is read before the clock, so even a wait of 0 gives the child one check.
        if (std::chrono::steady_clock::now() >= deadline) {
            running_.push_back(pid);
            return OpenOutcome::Opened;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace pv::common
