/*
 * Starts programs with fork and execve and collects how they ended. Launch prepares the path,
 * arguments and environment before it forks; the child then sets up its descriptors and runs the
 * program. ChildProcess keeps the process id until the child has been reaped and -1 afterwards, so
 * its methods test pid_ before they send a signal. Run wraps such an object with a time bound,
 * while RunForOutput calls Launch itself and reads the child's standard output through a pipe.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>
#include <utility>

extern char** environ;

namespace pv::testkit {
namespace {

using namespace std::chrono_literals;

// This process's environment with the entries of `replace` put in.
std::vector<std::string> Environment(const std::vector<std::string>& replace) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // Names are compared whole, up to the '=', so "PATH=/x" replaces PATH but leaves PATHEXT
        // alone. An entry with no '=' counts as a name.
        for (const std::string& mine : replace) {
            replaced |= mine.substr(0, mine.find('=')) == name;
        }
        if (!replaced) {
            env.push_back(entry);
        }
    }
    env.insert(env.end(), replace.begin(), replace.end());
    return env;
}

// The pointers borrow the text of `strings`, which must stay alive and unchanged until execve. The
// closing null marks the end of the list for execve.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) {
        pointers.push_back(s.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// In the child, between fork and exec: only async-signal-safe calls.
void Redirect(int fd, const char* file, int flags) {
    const int opened = ::open(file, flags, 0644);
    if (opened < 0 || ::dup2(opened, fd) < 0) {
        _exit(127);
    }
    ::close(opened);
}

// Starts the program; -1 when it could not be forked. `outputFd`, when not
// -1, becomes the child's standard output.
pid_t Launch(const std::vector<std::string>& argv, const SpawnOptions& options, int outputFd = -1) {
    if (argv.empty()) {
        return -1;
    }
    // Found before the fork, where the child must not allocate.
    std::string program = FindProgram(argv[0]);
    std::vector<std::string> args = argv;
    std::vector<char*> argp = Pointers(args);
    std::vector<std::string> env = Environment(options.env);
    std::vector<char*> envp = Pointers(env);
    const char* out = options.stdoutFile.empty() ? nullptr : options.stdoutFile.c_str();
    const char* err = options.stderrFile.empty() ? nullptr : options.stderrFile.c_str();

    // Taken before the fork so the child can tell whether its parent died before prctl took
    // effect. In that case no death signal would come, and the child exits by itself.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) {
        return pid;
    }
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) {
        _exit(127);
    }
    const int writeFlags = O_WRONLY | O_CREAT | O_TRUNC;
    // Later redirections win: a file named in the options replaces the /dev/null of `quiet`, and
    // outputFd replaces both for standard output.
    if (options.quiet) {
        Redirect(STDIN_FILENO, "/dev/null", O_RDONLY);
        Redirect(STDOUT_FILENO, "/dev/null", O_WRONLY);
        Redirect(STDERR_FILENO, "/dev/null", O_WRONLY);
    }
    if (out != nullptr) {
        Redirect(STDOUT_FILENO, out, writeFlags);
    }
    if (err != nullptr) {
        Redirect(STDERR_FILENO, err, writeFlags);
    }
    if (outputFd >= 0 && ::dup2(outputFd, STDOUT_FILENO) < 0) {
        _exit(127);
    }
    // dup2 makes a copy without close-on-exec, but on equal descriptors it changes nothing, so an
    // fd that is already 3 has the flag cleared by fcntl.
    if (options.passFd >= 0) {
        if (options.passFd == 3) {
            ::fcntl(3, F_SETFD, 0);
        } else if (::dup2(options.passFd, 3) < 0) {
            _exit(127);
        }
    }
    ::execve(program.c_str(), argp.data(), envp.data());
    // Reached only when execve failed. The fork has succeeded by then, so the caller sees a
    // started program that exits with 127.
    _exit(127);
}

int ExitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const SpawnOptions& options)
    : pid_(Launch(argv, options)) {
    started_ = pid_ > 0;
    if (!started_) {
        pid_ = -1;
    }
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : started_(std::exchange(other.started_, false)),
      pid_(std::exchange(other.pid_, -1)),
      exitCode_(std::exchange(other.exitCode_, std::nullopt)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // Ends the program this object still holds before its id is overwritten, after which it
        // could no longer be reaped here.
        Stop();
        started_ = std::exchange(other.started_, false);
        pid_ = std::exchange(other.pid_, -1);
        exitCode_ = std::exchange(other.exitCode_, std::nullopt);
    }
    return *this;
}

bool ChildProcess::running() {
    if (pid_ <= 0) {
        return false;
    }
    int status = 0;
    const pid_t r = ::waitpid(pid_, &status, WNOHANG);
    // ECHILD means the child is no longer ours to wait for, so its exit code is lost and becomes
    // -1. Clearing pid_ keeps later calls from signalling an id the system may have reused.
    if (r == pid_ || (r < 0 && errno == ECHILD)) {
        exitCode_ = r == pid_ ? ExitCode(status) : -1;
        pid_ = -1;
        return false;
    }
    return true;
}

std::optional<int> ChildProcess::WaitFor(std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(10ms);
    }
    return exitCode_;
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
    if (!running()) {
        return;
    }
    ::kill(pid_, SIGTERM);
    if (!WaitFor(grace)) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        exitCode_ = -1;
        pid_ = -1;
    }
}

int Run(const std::vector<std::string>& argv, const SpawnOptions& options,
        std::chrono::milliseconds bound) {
    ChildProcess child(argv, options);
    if (!child.started()) {
        return -1;
    }
    const std::optional<int> code = child.WaitFor(bound);
    return code.value_or(-1);  // a program past its bound is killed with the object
}

ProgramResult RunForOutput(const std::vector<std::string>& argv, const SpawnOptions& options) {
    ProgramResult result;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return result;
    }
    const pid_t pid = Launch(argv, options, fds[1]);
    ::close(fds[1]);
    // The parent's write end has to be closed by now, or read would never report the end of the
    // output. Reading to the end before waitpid keeps a child that fills the pipe from blocking
    // forever.
    if (pid > 0) {
        char chunk[4096];
        ssize_t n;
        while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
            if (n > 0) {
                result.output.append(chunk, static_cast<std::size_t>(n));
            }
        }
    }
    ::close(fds[0]);
    if (pid <= 0) {
        return result;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = ExitCode(status);
    return result;
}

bool ProgramExists(const std::string& path) {
    return ::access(path.c_str(), X_OK) == 0;
}

std::string FindProgram(const std::string& name) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The `<=` lets a trailing ':' give one last empty folder, which stands for the current one:
    // "/a::/b" tries /a, "." and /b, and "/a:" tries /a and then ".".
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        const std::string folder = folders.substr(start, end - start);
        const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
        if (ProgramExists(candidate)) {
            return candidate;
        }
        start = end + 1;
    }
    return name;
}

}  // namespace pv::testkit
