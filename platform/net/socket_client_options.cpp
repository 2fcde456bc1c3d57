/*
 * Sets options on the client's current socket and answers questions about it, such as buffer
 * sizes, waiting data and whether the connection still lives; it also resolves host names. Methods
 * that work on the current socket first take a lease, which copies the shared descriptor under the
 * mutex, and then make their system calls without the lock. A close from another thread therefore
 * cannot free the descriptor number in the middle of a call. Some methods report through OnError,
 * while the raw option calls return 0 or -1 directly.
 */
#include "pv/net/socket_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "socket_internal.h"

namespace pv::net {

using detail::ToTimeval;

// ---- Options and queries -------------------------------------------------

int SocketClient::SetRecvTimeOut(int milliseconds) {
    const SocketLease lease = LeaseSocket();
    const timeval tv = ToTimeval(milliseconds);
    if (!lease || ::setsockopt(lease.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        return OnError(kSocketCallFailed);
    }
    // Remembered only after the system took it, so a failed call leaves the earlier value in place
    // for ApplyTimeOuts.
    recvTimeOutMs_ = milliseconds;
    return OnError(kSocketOk);
}

int SocketClient::SetSendTimeOut(int milliseconds) {
    const SocketLease lease = LeaseSocket();
    const timeval tv = ToTimeval(milliseconds);
    if (!lease || ::setsockopt(lease.fd(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) != 0) {
        return OnError(kSocketCallFailed);
    }
    sendTimeOutMs_ = milliseconds;
    return OnError(kSocketOk);
}

// Puts the remembered time-outs on the given descriptor. The results are not looked at: if the
// system refuses an option, the descriptor keeps the time-out it had.
void SocketClient::ApplyTimeOuts(int fd) {
    const timeval rcv = ToTimeval(recvTimeOutMs_);
    const timeval snd = ToTimeval(sendTimeOutMs_);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &rcv, sizeof rcv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &snd, sizeof snd);
}

int SocketClient::SetNonBlocking(int flag) {
    const SocketLease lease = LeaseSocket();
    // The current flags are read first so that only O_NONBLOCK changes. A missing socket gives -1
    // and takes the same failure path as a failed fcntl.
    const int flags = lease ? ::fcntl(lease.fd(), F_GETFL) : -1;
    if (flags < 0 || ::fcntl(lease.fd(), F_SETFL,
                             flag != 0 ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) != 0) {
        return OnError(kSocketCallFailed);
    }
    nonBlocking_ = flag != 0 ? 1 : 0;
    return OnError(kSocketOk);
}

int SocketClient::DataWaiting() {
    const SocketLease lease = LeaseSocket();
    return lease ? IsDataWaiting(lease.fd()) : 0;
}

namespace {
int GetIntOption(int fd, int option) {
    int value = 0;
    socklen_t len = sizeof value;
    if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, option, &value, &len) != 0) {
        return -1;
    }
    return value;
}
}  // namespace

int SocketClient::GetSendBufferSize() {
    // The temporary lease lives until the end of the full expression, so the descriptor stays open
    // while the option is read.
    return GetIntOption(LeaseSocket().fd(), SO_SNDBUF);
}

int SocketClient::GetReceiveBufferSize() {
    return GetIntOption(LeaseSocket().fd(), SO_RCVBUF);
}

// Linux doubles the requested size for its own bookkeeping and may cap it, so the matching getter
// can return a different number.
int SocketClient::SetSendBufferSize(int bytes) {
    return SetSocketOption(SO_SNDBUF, &bytes);
}

int SocketClient::SetReceiveBufferSize(int bytes) {
    return SetSocketOption(SO_RCVBUF, &bytes);
}

int SocketClient::SetSocketOption(int option, const int* value) {
    const SocketLease lease = LeaseSocket();
    if (!lease || value == nullptr) {
        return -1;
    }
    return ::setsockopt(lease.fd(), SOL_SOCKET, option, value, sizeof *value) == 0 ? 0 : -1;
}

int SocketClient::GetSocketOption(int option, int& value) {
    const SocketLease lease = LeaseSocket();
    socklen_t len = sizeof value;
    if (!lease) {
        return -1;
    }
    return ::getsockopt(lease.fd(), SOL_SOCKET, option, &value, &len) == 0 ? 0 : -1;
}

int SocketClient::ResolveHostName(const char* name, std::span<char> result) {
    std::string_view text = name != nullptr ? name : "";
    if (const size_t at = text.rfind('@'); at != std::string_view::npos) {
        text.remove_prefix(at + 1);
    }
    if (text.empty() || detail::IsReservedInvalidName(text)) {
        return OnError(kHostNotFound);
    }
    const std::string host(text);
    addrinfo hints{};
    // Asking for IPv4 alone is what makes the cast to sockaddr_in below valid. When a name has
    // several addresses, the first one is used.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) {
        return OnError(kHostNotFound);
    }
    char dotted[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, dotted,
                sizeof dotted);
    ::freeaddrinfo(found);
    const size_t len = std::strlen(dotted);
    if (result.empty() || len > result.size() - 1) {
        return OnError(kBufferTooSmall);
    }
    std::memcpy(result.data(), dotted, len + 1);
    return OnError(kSocketOk);
}

int SocketClient::IsDottedAddress(const char* text) {
    return text != nullptr && ::inet_addr(text) != INADDR_NONE ? 1 : 0;
}

// Combines a poll that does not wait with a one-byte peek, which leaves any data in the queue.
// Waiting bytes mean connected even if the peer has already closed behind them, so the answer
// turns to 0 only after they are read.
int SocketClient::IsConnected() {
    const SocketLease lease = LeaseSocket();
    if (!lease) {
        return 0;
    }
    pollfd p{lease.fd(), POLLIN, 0};
    const int rc = ::poll(&p, 1, 0);
    if (rc < 0 && PollErrnoMeansGone(errno)) {
        return 0;
    }
    const bool readable = rc == 1;
    char probe;
    // MSG_DONTWAIT in place of switching the socket to non-blocking mode and
    // back: the same peek without touching the socket's mode.
    const long n = ::recv(lease.fd(), &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        return 1;
    }
    if (n < 0) {
        switch (ClassifyPeekErrno(errno)) {
            case PeekFailure::NothingYet:
                break;  // as a peek that delivered nothing
            case PeekFailure::StillAlive:
                return 1;
            case PeekFailure::Gone:
                return 0;
        }
    }
    // Reached when the peek gave no byte. An idle connection is not readable and counts as
    // connected; one that is readable yet delivers nothing has been closed by the peer.
    return readable ? 0 : 1;
}

int SocketClient::ResetWinsock() {
    // The sockets are released rather than forgotten, so a reset never leaks
    // a descriptor.
    ReleaseDetached(DetachSockets());
    return OnError(kSocketOk);
}

int SocketClient::GetSocketHandle() const {
    return LeaseSocket().fd();
}

// An empty connection_ gives an empty lease, whose descriptor is kInvalidSocket. The copied
// reference keeps the descriptor open after the lock is released.
SocketLease SocketClient::LeaseSocket() const {
    std::lock_guard lock(mutex_);
    return SocketLease(connection_);
}

sockaddr_in SocketClient::GetPeerAddress() const {
    // ReceiveFrom writes peer_ under the same mutex, so the copy is never half updated.
    std::lock_guard lock(mutex_);
    return peer_;
}

}  // namespace pv::net
