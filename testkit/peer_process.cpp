/*
 * Finds a free loopback port, starts a server program on it and checks that it accepts connections
 * before a test uses it; TempDir provides a folder that goes with the object. start() runs the
 * tries: PickFreePort, launch, then waitAccepting, with stop() clearing up after a failed one.
 * pid_ ties them together: above zero it names a child not yet reaped, and it returns to -1 after
 * reaping, so no signal goes to a number the system may have given to another process.
 */
#include "peer_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace pv::testkit {
namespace {

using namespace std::chrono_literals;

sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

}  // namespace

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pv-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form reports a failed removal without a filesystem_error, which would end the
    // program if it left a destructor.
    std::filesystem::remove_all(path_, ec);
}

void TempDir::write(const std::filesystem::path& relative, const std::string& content) const {
    // relative must not be an absolute path, as operator/ would then drop path_.
    std::filesystem::path file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out << content;
}

int PickFreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return 0;
    }
    // Binding to port 0 makes the kernel choose one, which getsockname then writes into a. A
    // failure leaves port at 0, which start() counts as a lost try.
    sockaddr_in a = Loopback(0);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        port = ntohs(a.sin_port);
    }
    close(fd);
    return port;
}

bool ProgramExists(const std::string& path) {
    return access(path.c_str(), X_OK) == 0;
}

bool PeerProcess::launch(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    // The peer is killed when the test process dies (a crash or a CTest
    // time-out), so no server outlives the test that started it. The death
    // signal follows the thread that forks: start peers from the test's own
    // thread. Only async-signal-safe calls run between fork and exec.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        return false;
    }
    if (pid == 0) {
        // The parent may have died before prctl took effect, and then no signal would come; a
        // changed parent id shows it.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) {
            _exit(127);
        }
        execve(argv[0], argv.data(), environ);
        _exit(127);
    }
    pid_ = pid;
    return true;
}

bool PeerProcess::running() {
    if (pid_ <= 0) {
        return false;
    }
    int status = 0;
    // With WNOHANG, 0 means the child still runs; its own id means it has ended and is now reaped.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
    }
    return true;
}

bool PeerProcess::waitAccepting(int port, std::chrono::milliseconds bound) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        // Checked before each connect, so a program that fails at once does not cost the whole
        // bound.
        if (!running()) {
            return false;
        }
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = Loopback(port);
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        if (ok) {
            return true;
        }
        std::this_thread::sleep_for(20ms);
    }
    return false;
}

bool PeerProcess::start(const std::function<std::vector<std::string>(int port)>& makeArgs,
                        int tries) {
    for (int i = 0; i < tries; ++i) {
        int port = PickFreePort();
        if (port == 0 || !launch(makeArgs(port))) {
            continue;
        }
        // A program that lost the port to another process ends soon after.
        if (waitAccepting(port, 5s) && (std::this_thread::sleep_for(100ms), running())) {
            port_ = port;
            return true;
        }
        stop();  // the port was taken in between, or the program failed: next try
    }
    return false;
}

void PeerProcess::stop() {
    if (pid_ <= 0) {
        return;
    }
    kill(pid_, SIGTERM);
    auto deadline = std::chrono::steady_clock::now() + 5s;
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            // SIGKILL cannot be caught or ignored, so the wait after it may block.
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            break;
        }
        std::this_thread::sleep_for(10ms);
    }
    pid_ = -1;
}

}  // namespace pv::testkit
