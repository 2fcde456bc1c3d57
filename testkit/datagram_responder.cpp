/*
 * Runs a thread that owns one UDP socket and passes what arrives to a callback. The constructor
 * blocks until that thread has opened the socket and reported its port through a promise, with 0
 * standing for failure. The destructor raises stop_, which the loop notices between polls, and
 * joins the thread.
 */
#include "datagram_responder.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <stdexcept>
#include <vector>

#include "netns_pair.h"

namespace pv::testkit {

namespace {

constexpr int kPollMs = 50;
constexpr std::size_t kLargestDatagram = 65536;

}  // namespace

DatagramResponder::DatagramResponder(std::string netns, Open open, Answer answer)
    : answer_(std::move(answer)) {
    std::promise<uint16_t> ready;
    std::future<uint16_t> bound = ready.get_future();
    thread_ = std::thread([this, netns, open, &ready] {
        std::unique_ptr<ScopedNetns> inside;
        int fd = -1;
        try {
            if (!netns.empty()) {
                inside = std::make_unique<ScopedNetns>(netns);
            }
            fd = open();
        } catch (...) {
            // An exception leaving the thread function would end the whole process, so it becomes
            // a failed open, which the constructor reports with its own exception.
            fd = -1;
        }
        if (fd < 0) {
            ready.set_value(0);
            return;
        }
        sockaddr_in local{};
        socklen_t length = sizeof local;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length);
        ready.set_value(ntohs(local.sin_port));
        Loop(fd);
        ::close(fd);
    });
    // Waiting here also keeps `ready` alive while the thread still refers to it.
    port_ = bound.get();
    if (port_ == 0) {
        thread_.join();
        throw std::runtime_error("kit camera: cannot open its datagram socket");
    }
}

DatagramResponder::~DatagramResponder() {
    stop_ = true;
    thread_.join();
}

void DatagramResponder::Loop(int fd) {
    // Larger than the biggest UDP payload over IPv4 (65507 bytes), so no datagram is cut. The
    // buffer is reused, so the span given to answer_ holds its bytes only during that call.
    std::vector<uint8_t> buffer(kLargestDatagram);
    while (!stop_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, kPollMs) != 1) {
            continue;
        }
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const long n = ::recvfrom(fd, buffer.data(), buffer.size(), 0,
                                  reinterpret_cast<sockaddr*>(&from), &length);
        if (n >= 0) {
            answer_(fd, std::span<const uint8_t>(buffer.data(), static_cast<std::size_t>(n)), from);
        }
    }
}

bool SendDatagram(int socket, std::span<const uint8_t> bytes, const sockaddr_in& to) {
    return ::sendto(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL,
                    reinterpret_cast<const sockaddr*>(&to),
                    sizeof to) == static_cast<long>(bytes.size());
}

int BoundDatagramSocket(uint32_t address, uint16_t port, bool reuseAddress) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    const int on = 1;
    // Has to be set before bind to let several sockets share one address and port.
    if (reuseAddress) {
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = address;
    local.sin_port = htons(port);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace pv::testkit
