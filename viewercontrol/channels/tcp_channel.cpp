#include "viewercontrol/channels/tcp_channel.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

namespace pv::viewercontrol {

namespace {

// The camera's address as a connect target; nothing for a text that names no
// camera (the wildcard address would reach this machine itself).
std::optional<sockaddr_in> TargetOf(std::string_view address, uint16_t port) {
    sockaddr_in target{};
    target.sin_family = AF_INET;
    target.sin_port = htons(port);
    const std::string text(address);
    if (::inet_pton(AF_INET, text.c_str(), &target.sin_addr) != 1 ||
        target.sin_addr.s_addr == htonl(INADDR_ANY)) {
        return std::nullopt;
    }
    return target;
}

bool SetOption(int fd, int option) {
    const int on = 1;
    return ::setsockopt(fd, SOL_SOCKET, option, &on, sizeof on) == 0;
}

}  // namespace

OpenStep TcpChannel::Connect(std::string_view address, uint16_t port, bool keepAliveOption,
                             std::chrono::milliseconds timeout) {
    Close();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return OpenStep::kCreateFailed;
    }
    {
        std::lock_guard lock(mutex_);
        fd_ = fd;
    }
    if (!SetOption(fd, SO_REUSEADDR)) {
        return OpenStep::kReuseAddressFailed;
    }
    if (keepAliveOption && !SetOption(fd, SO_KEEPALIVE)) {
        return OpenStep::kKeepAliveFailed;
    }
    const std::optional<sockaddr_in> target = TargetOf(address, port);
    if (!target || wake_.Signalled()) {
        return OpenStep::kConnectFailed;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*target), sizeof *target) == 0) {
        return OpenStep::kOk;
    }
    if (errno != EINPROGRESS) {
        return OpenStep::kConnectFailed;
    }
    pollfd p[2] = {{fd, POLLOUT, 0}, {wake_.fd(), POLLIN, 0}};
    if (PollRetrying(p, wake_.fd() >= 0 ? 2 : 1, timeout) <= 0 || p[1].revents != 0 ||
        wake_.Signalled()) {
        return OpenStep::kConnectFailed;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        return OpenStep::kConnectFailed;
    }
    return OpenStep::kOk;
}

OpenStep TcpChannel::SendFirstWord(const CommandWord& word, std::chrono::milliseconds wait) {
    if (WaitReadable(wait) == WaitResult::kReadable) {
        return OpenStep::kOk;
    }
    return SendWord(word) ? OpenStep::kOk : OpenStep::kSendFailed;
}

bool TcpChannel::SendWord(const CommandWord& word) {
    const int fd = fd_.load();
    if (fd < 0) {
        return false;
    }
    const ssize_t sent = ::send(fd, word.data(), word.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    return sent == static_cast<ssize_t>(word.size());
}

WaitResult TcpChannel::WaitReadable(std::chrono::milliseconds timeout) const {
    const int fd = fd_.load();
    if (fd < 0 || wake_.Signalled()) {
        return WaitResult::kError;
    }
    pollfd p[2] = {{fd, POLLIN, 0}, {wake_.fd(), POLLIN, 0}};
    const int rc = PollRetrying(p, wake_.fd() >= 0 ? 2 : 1, timeout);
    if (rc < 0 || p[1].revents != 0) {
        return WaitResult::kError;
    }
    return rc == 0 ? WaitResult::kTimeout : WaitResult::kReadable;
}

long TcpChannel::Receive(std::span<uint8_t> buffer) {
    const int fd = fd_.load();
    if (fd < 0) {
        return -1;
    }
    const ssize_t got = ::recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    return got < 0 ? -1 : static_cast<long>(got);
}

void TcpChannel::Close() {
    std::lock_guard lock(mutex_);
    const int fd = fd_.exchange(-1);
    if (fd >= 0) {
        ::close(fd);
    }
}

void TcpChannel::Shutdown() {
    std::lock_guard lock(mutex_);
    const int fd = fd_.load();
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
    }
}

}  // namespace pv::viewercontrol
