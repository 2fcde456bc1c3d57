#include "pv/net/socket_client.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

#include "socket_internal.h"

namespace pv::net {

using detail::Clamp;
using detail::DebugLine;

namespace {

constexpr int kMaxReads = 151;        // reads of ReceiveFull; empty reads of ReadHttpHeader
constexpr int kLinePollLimit = 120;   // ReceiveLine: 100 ms polls before giving up
constexpr int kLineSettlePolls = 60;  // fewer polls than this: one more pause for the rest
constexpr auto kLinePollPause = std::chrono::milliseconds(100);

}  // namespace

// ---- Sending -------------------------------------------------------------

int SocketClient::Send(const char* data, int length) {
    if (data == nullptr) {
        return 0;
    }
    const size_t n = length < 1 ? std::strlen(data) : static_cast<size_t>(length);
    const SocketLease lease = LeaseSocket();
    const long sent = SocketSend(lease.fd(), data, n, 0);
    return sent < 0 ? 0 : static_cast<int>(sent);
}

int SocketClient::SendAll(const char* data, int length) {
    if (data == nullptr) {
        return 0;
    }
    const int total = length < 1 ? static_cast<int>(std::strlen(data)) : length;
    int sent = 0;
    while (sent < total) {
        const int n = Send(data + sent, total - sent);
        if (n <= 0) {
            break;
        }
        sent += n;
    }
    return sent;
}

int SocketClient::SendTo(const char* data, int& length) {
    const SocketLease lease = LeaseSocket();
    if (!lease) {
        return OnError(kNoSocket);
    }
    // The destination is rebuilt from the stored host and port on every call,
    // so the sender of a received datagram never changes it.
    const sockaddr_in to = PeerFromHost(family_, remotePort_, HostText());
    long sent;
    do {
        sent = ::sendto(lease.fd(), data, length > 0 ? static_cast<size_t>(length) : 0,
                        MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    length = static_cast<int>(sent);
    return OnError(sent < 0 ? kSendFailed : kSocketOk);
}

int SocketClient::WaitForSend(long seconds, long microseconds) {
    const SocketLease lease = LeaseSocket();
    if (!lease) {
        return OnError(kSocketCallFailed);
    }
    pollfd p{lease.fd(), POLLOUT, 0};
    const int rc = ::poll(&p, 1, PollMilliseconds(seconds, microseconds));
    return OnError(rc == 1 && (p.revents & POLLOUT) != 0 ? kSocketOk : kSocketCallFailed);
}

// ---- Receiving -----------------------------------------------------------

int SocketClient::Receive(std::span<char> buffer, int length, int timeOutSeconds) {
    const SocketLease lease = LeaseSocket();
    if (timeOutSeconds >= 1 && timeOutSeconds <= 32766 && WaitForReceive(timeOutSeconds, 0) != 0) {
        return 0;
    }
    const long n = SocketRecv(lease.fd(), buffer.data(), Clamp(length, buffer), 0);
    if (n <= 0 && lease && !IsCurrent(lease)) {
        return -1;  // closed by another thread while this call waited
    }
    return static_cast<int>(n);
}

int SocketClient::ReceiveFull(std::span<char> buffer, int length, int timeOutSeconds) {
    const SocketLease lease = LeaseSocket();
    const int wanted = Clamp(length, buffer);
    int stored = 0;
    for (int reads = 0; stored < wanted && reads < kMaxReads; ++reads) {
        if (timeOutSeconds > 0 && WaitForReceive(timeOutSeconds, 0) != 0) {
            break;
        }
        const long n =
            SocketRecv(lease.fd(), buffer.data() + stored, static_cast<size_t>(wanted - stored), 0);
        if (n < 0 || (n == 0 && !IsCurrent(lease))) {
            break;
        }
        stored += static_cast<int>(n);
    }
    return stored;
}

int SocketClient::ReadHttpHeader(std::span<char> buffer, int limit, int timeOutSeconds, int mode) {
    const SocketLease lease = LeaseSocket();
    const int max = Clamp(limit, buffer);
    std::string_view terminator;
    if (mode == 1) {
        terminator = "\r\n\r\n";
    } else if (mode == 2) {
        terminator = "HTTP";
    }
    int stored = 0;
    int emptyReads = 0;
    while (stored < max && emptyReads < kMaxReads) {
        if (timeOutSeconds > 0 && WaitForReceive(timeOutSeconds, 0) != 0) {
            break;
        }
        // One byte at a time, so nothing behind the terminator is taken.
        const long n = SocketRecv(lease.fd(), buffer.data() + stored, 1, 0);
        if (n < 0) {
            break;
        }
        if (n == 0) {
            if (!IsCurrent(lease)) {
                break;
            }
            ++emptyReads;
            continue;
        }
        emptyReads = 0;
        ++stored;
        // The terminator can only be completed by the byte just stored.
        if (!terminator.empty() && static_cast<size_t>(stored) >= terminator.size() &&
            std::string_view(buffer.data() + stored - terminator.size(), terminator.size()) ==
                terminator) {
            break;
        }
    }
    if (static_cast<size_t>(stored) < buffer.size()) {
        buffer[static_cast<size_t>(stored)] = '\0';
    }
    return stored;
}

bool SocketClient::PeerHasClosed(int fd) {
    char probe;
    const long n = ::recv(fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
}

int SocketClient::ReceiveLine(std::span<char> buffer, int timeOutSeconds) {
    if (buffer.empty()) {
        return 0;
    }
    buffer[0] = '\0';
    const SocketLease lease = LeaseSocket();
    const int room = static_cast<int>(buffer.size()) - 1;  // the line stays terminated
    std::vector<char> scratch(buffer.size());
    int stored = 0;
    while (stored < room) {
        if (IsAborted() != 0) {
            DebugLine("IsAborted time out\r\n");
            break;
        }
        if (timeOutSeconds > 0 && WaitForReceive(timeOutSeconds, 0) != 0) {
            DebugLine("WaitForReceive time out");
            break;
        }
        int polls = 0;
        bool gone = false;
        while (IsDataWaiting(lease.fd()) == 0) {
            // A peer that closed, or a close from another thread, will never
            // bring the rest of the line: stop now instead of polling on.
            if (!IsCurrent(lease) || PeerHasClosed(lease.fd())) {
                gone = true;
                break;
            }
            if (polls >= kLinePollLimit) {
                break;
            }
            std::this_thread::sleep_for(kLinePollPause);
            ++polls;
        }
        if (gone) {
            DebugLine("SocketRecv time out");
            break;
        }
        if (polls >= kLinePollLimit) {
            DebugLine("IsDataWaiting time out");
            break;
        }
        if (polls < kLineSettlePolls) {
            std::this_thread::sleep_for(kLinePollPause);  // let the rest of the line arrive
        }
        const int want = room - stored;
        const long peeked =
            SocketRecv(lease.fd(), scratch.data(), static_cast<size_t>(want), MSG_PEEK);
        if (peeked <= 0) {
            DebugLine("SocketRecv time out");
            break;
        }
        const char* lf = static_cast<const char*>(std::memchr(scratch.data(), '\n', peeked));
        const long take = lf != nullptr ? (lf - scratch.data()) + 1 : peeked;
        const long got =
            SocketRecv(lease.fd(), buffer.data() + stored, static_cast<size_t>(take), 0);
        if (got < 0) {
            break;
        }
        stored += static_cast<int>(got);
        buffer[static_cast<size_t>(stored)] = '\0';
        if (lf != nullptr && got == take) {
            break;
        }
    }
    return stored;
}

int SocketClient::ClearReceiveBuffer() {
    // At most what the socket can hold at once is discarded: a peer that keeps
    // sending (a running image stream) refills the queue as fast as it is
    // read and would otherwise hold this call for as long as it sends.
    const long budget = std::max(GetReceiveBufferSize(), 0);
    char scratch[256];
    long discarded = 0;
    while (discarded < budget && DataWaiting() != 0) {
        const long room = std::min<long>(sizeof scratch, budget - discarded);
        const int n = Receive(scratch, static_cast<int>(room), 0);
        if (n <= 0) {
            break;
        }
        discarded += n;
    }
    return OnError(kSocketOk);
}

int SocketClient::ReceiveFrom(std::span<char> buffer, int& length, int timeOutSeconds) {
    const SocketLease lease = LeaseSocket();
    if (!lease) {
        return OnError(kNoSocket);
    }
    if (WaitForReceive(timeOutSeconds, 0) != 0) {
        return OnError(kReceiveTimedOut);
    }
    const int capacity = Clamp(length, buffer);
    sockaddr_in from{};
    socklen_t fromLen = sizeof from;
    long n;
    do {
        // MSG_TRUNC makes recvfrom report the datagram's real size, so one
        // longer than the buffer is told apart from one that fits.
        n = ::recvfrom(lease.fd(), buffer.data(), static_cast<size_t>(capacity), MSG_TRUNC,
                       reinterpret_cast<sockaddr*>(&from), &fromLen);
    } while (n < 0 && errno == EINTR);
    if (n < 0 || !IsCurrent(lease)) {
        length = -1;
        return OnError(kReceiveFailed);
    }
    if (n > capacity) {
        length = -1;
        return OnError(kSocketCallFailed);
    }
    {
        std::lock_guard lock(mutex_);
        peer_ = from;
    }
    length = static_cast<int>(n);
    return OnError(kSocketOk);
}

int SocketClient::WaitForReceive(long seconds, long microseconds) {
    const SocketLease lease = LeaseSocket();
    return OnError(SocketWaitForReceive(lease.fd(), seconds, microseconds));
}

}  // namespace pv::net
