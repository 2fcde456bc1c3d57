/*
 * Carries out the socket work of one channel: connecting with options, sending command words,
 * waiting and receiving. Each send, wait and receive first takes a lease of the current socket and
 * fails when there is none. Sends and receives do not block, so waiting for data happens in
 * WaitReadable, which polls the wake descriptor beside the socket.
 */
#include "viewercontrol/channels/tcp_channel.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <string>

namespace pv::viewercontrol {

namespace {

// True when the text names a camera as a connect target: a dotted IPv4
// address other than the wildcard one (which would reach this machine
// itself).
bool NamesACamera(const std::string& address) {
    in_addr target{};
    return ::inet_pton(AF_INET, address.c_str(), &target) == 1 &&
           target.s_addr != htonl(INADDR_ANY);
}

bool SetOption(int fd, int option) {
    const int on = 1;
    return ::setsockopt(fd, SOL_SOCKET, option, &on, sizeof on) == 0;
}

}  // namespace

void TcpChannel::ChannelSocket::Prepare(bool keepAliveOption) {
    keepAliveOption_ = keepAliveOption;
    failedStep_ = OpenStep::kOk;
}

// Records which step failed, because the code returned here does not tell the steps apart; Connect
// reads failedStep_ afterwards. The wake is checked last, so a stop that came since Connect's own
// check still prevents the connect.
int TcpChannel::ChannelSocket::OnConnectStart(int socket) {
    if (!SetOption(socket, SO_REUSEADDR)) {
        failedStep_ = OpenStep::kReuseAddressFailed;
    } else if (keepAliveOption_ && !SetOption(socket, SO_KEEPALIVE)) {
        failedStep_ = OpenStep::kKeepAliveFailed;
    } else if (wake_.Signalled()) {
        failedStep_ = OpenStep::kConnectFailed;
    } else {
        return net::kSocketOk;
    }
    return net::kSocketCallFailed;
}

OpenStep TcpChannel::Connect(std::string_view address, uint16_t port, bool keepAliveOption,
                             std::chrono::milliseconds timeout) {
    Close();
    // inet_pton needs a terminated string, which a string_view does not promise.
    const std::string text(address);
    if (!NamesACamera(text) || socket_.wake().Signalled()) {
        return OpenStep::kConnectFailed;
    }
    socket_.Prepare(keepAliveOption);
    switch (socket_.ConnectWithin(port, text.c_str(), timeout)) {
        case net::kSocketOk:
            return OpenStep::kOk;
        case net::kSocketCreateFailed:
            return OpenStep::kCreateFailed;
        default:
            // A step still at kOk means that the preparation passed and the connect itself failed,
            // for example by its time-out.
            return socket_.failedStep() != OpenStep::kOk ? socket_.failedStep()
                                                         : OpenStep::kConnectFailed;
    }
}

OpenStep TcpChannel::SendFirstWord(const CommandWord& word, std::chrono::milliseconds wait) {
    if (WaitReadable(wait) == WaitResult::kReadable) {
        return OpenStep::kOk;
    }
    return SendWord(word) ? OpenStep::kOk : OpenStep::kSendFailed;
}

bool TcpChannel::SendWord(const CommandWord& word) {
    const net::SocketLease lease = socket_.LeaseSocket();
    if (!lease) {
        return false;
    }
    const long sent = socket_.SocketSend(lease.fd(), reinterpret_cast<const char*>(word.data()),
                                         word.size(), MSG_DONTWAIT);
    // A word sent only in part counts as failed, and its rest is not sent later.
    return sent == static_cast<long>(word.size());
}

WaitResult TcpChannel::WaitReadable(std::chrono::milliseconds timeout) const {
    const net::SocketLease lease = socket_.LeaseSocket();
    const WakeSignal& wake = socket_.wake();
    if (!lease || wake.Signalled()) {
        return WaitResult::kError;
    }
    pollfd p[2] = {{lease.fd(), POLLIN, 0}, {wake.fd(), POLLIN, 0}};
    const int rc = PollRetrying(p, wake.fd() >= 0 ? 2 : 1, timeout);
    // The wake wins even when the socket is ready too. Without a wake descriptor only one entry is
    // polled, and p[1].revents keeps its initial 0.
    if (rc < 0 || p[1].revents != 0) {
        return WaitResult::kError;
    }
    return rc == 0 ? WaitResult::kTimeout : WaitResult::kReadable;
}

long TcpChannel::Receive(std::span<uint8_t> buffer) {
    const net::SocketLease lease = socket_.LeaseSocket();
    if (!lease) {
        return -1;
    }
    const long got = socket_.SocketRecv(lease.fd(), reinterpret_cast<char*>(buffer.data()),
                                        buffer.size(), MSG_DONTWAIT);
    return got < 0 ? -1 : got;
}

void TcpChannel::Close() {
    socket_.CloseConnection();
}

void TcpChannel::Shutdown() {
    socket_.CloseConnection();
}

}  // namespace pv::viewercontrol
