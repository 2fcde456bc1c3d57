#include "peer_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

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

int PickFreePort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return 0;
    }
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

bool PeerProcess::waitAccepting(const std::string& host, int port,
                                std::chrono::milliseconds bound) {
    auto deadline = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!running()) {
            return false;
        }
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = Loopback(port);
        inet_pton(AF_INET, host.c_str(), &a.sin_addr);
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
        if (port == 0) {
            continue;
        }
        process_ = ChildProcess(makeArgs(port));
        if (!process_.started()) {
            continue;
        }
        // A program that lost the port to another process ends soon after.
        // The bound is generous: a loaded machine may be slow to start it.
        if (waitAccepting("127.0.0.1", port, 30s) && (std::this_thread::sleep_for(100ms), running())) {
            port_ = port;
            return true;
        }
        stop();  // the port was taken in between, or the program failed: next try
    }
    return false;
}

bool PeerProcess::startAt(const std::string& host, int port, const std::vector<std::string>& args) {
    process_ = ChildProcess(args);
    if (!process_.started()) {
        return false;
    }
    if (waitAccepting(host, port, 30s) && (std::this_thread::sleep_for(100ms), running())) {
        port_ = port;
        return true;
    }
    stop();
    return false;
}

}  // namespace pv::testkit
