#include "imagecontrol/net/socket_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>
#include <vector>

namespace pv::net {

namespace {

constexpr int kMaxReads = 151;        // reads of ReceiveFull; empty reads of ReadHttpHeader
constexpr int kLinePollLimit = 120;   // ReceiveLine: 100 ms polls before giving up
constexpr int kLineSettlePolls = 60;  // fewer polls than this: one more pause for the rest
constexpr auto kLinePollPause = std::chrono::milliseconds(100);

// Diagnostics go to the debugger output of the original design; here they go
// to standard error when PV_DEBUG_OUTPUT is set, and nowhere otherwise.
void DebugLine(std::string_view text) {
    if (std::getenv("PV_DEBUG_OUTPUT") != nullptr) {
        std::fprintf(stderr, "SocketClient: %.*s\n", static_cast<int>(text.size()), text.data());
    }
}

int Clamp(int length, std::span<char> buffer) {
    if (length < 0) {
        return 0;
    }
    return static_cast<int>(std::min<size_t>(static_cast<size_t>(length), buffer.size()));
}

timeval ToTimeval(int milliseconds) {
    timeval tv{};
    tv.tv_sec = milliseconds / 1000;
    tv.tv_usec = (milliseconds % 1000) * 1000;
    return tv;
}

int LocalPortOf(int fd) {
    sockaddr_in local{};
    socklen_t len = sizeof local;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
        return 0;
    }
    return ntohs(local.sin_port);
}

// Names under the reserved top-level domain "invalid" never resolve; the
// answer is given here so such a lookup never reaches a name server.
bool IsReservedInvalidName(std::string_view name) {
    while (!name.empty() && name.back() == '.') {
        name.remove_suffix(1);
    }
    constexpr std::string_view kTld = "invalid";
    if (name.size() < kTld.size()) {
        return false;
    }
    const std::string_view tail = name.substr(name.size() - kTld.size());
    const bool matches = std::equal(tail.begin(), tail.end(), kTld.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    return matches && (name.size() == kTld.size() || name[name.size() - kTld.size() - 1] == '.');
}

}  // namespace

SocketClient::SocketClient() = default;

SocketClient::~SocketClient() {
    CloseConnection();
}

// ---- Connections ---------------------------------------------------------

bool SocketClient::TakeHostText(const char* host, bool broadcastAsIs, std::string& out) {
    const char* text = host != nullptr ? host : "";
    if ((broadcastAsIs && std::strcmp(text, "255.255.255.255") == 0) || IsDottedAddress(text)) {
        out.assign(text, std::min(std::strlen(text), kHostTextSize - 1));
        return true;
    }
    char resolved[kHostTextSize] = {};
    if (ResolveHostName(text, resolved) != kSocketOk) {
        return false;
    }
    out = resolved;
    return true;
}

int SocketClient::Connect(int port, const char* host, int timeOutSeconds, int family, int type) {
    if (LeaseSocket()) {
        return OnError(kSocketAlreadyOpen);
    }
    std::string hostText;
    if (!TakeHostText(host, false, hostText)) {
        return OnError(kHostNotResolved);
    }
    family_ = family;
    type_ = type;
    const sockaddr_in peer = PeerFromHost(family, port, hostText);

    int fd = kInvalidSocket;
    if (CreateSocket(fd, family, type, 0) != 0) {
        return OnError(kSocketCreateFailed);
    }
    auto descriptor = std::make_shared<SocketDescriptor>(fd);
    const SocketLease lease(descriptor);
    {
        // Published before connecting, so that CloseConnection from another
        // thread can cut a connect wait short.
        std::lock_guard lock(mutex_);
        host_ = hostText;
        peer_ = peer;
    }
    Publish(descriptor, false);

    // A failed connect leaves no socket open: the object lets go of it here
    // and the last reference closes it when this call returns.
    auto drop = [&] {
        std::lock_guard lock(mutex_);
        if (connection_ == descriptor) {
            connection_.reset();
            host_.clear();
        }
    };
    auto fail = [&](int error) {
        drop();
        return OnError(error);
    };

    const bool bounded = timeOutSeconds >= 0;
    if (bounded && SetNonBlocking(1) != 0) {
        return fail(kConnectFailed);
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS || !bounded) {
            return fail(kConnectFailed);
        }
        if (WaitForSend(timeOutSeconds, 0) != 0) {
            return fail(kConnectTimedOut);
        }
        int soError = 0;
        socklen_t len = sizeof soError;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0 ||
            !IsCurrent(lease)) {
            return fail(kConnectFailed);
        }
    }
    if (bounded && SetNonBlocking(0) != 0) {
        return fail(kSocketCallFailed);
    }
    ApplyTimeOuts(fd);
    remotePort_ = port;
    localPort_ = LocalPortOf(fd);
    const int hook = OnConnect(fd, host != nullptr ? host : "");
    if (hook != 0) {
        remotePort_ = 0;
        localPort_ = 0;
        return fail(hook);
    }
    return OnError(kSocketOk);
}

int SocketClient::CreateUDPSocket(int, int remotePort, const char* host, const char*) {
    if (LeaseSocket()) {
        return OnError(kSocketAlreadyOpen);
    }
    std::string hostText;
    if (!TakeHostText(host, true, hostText)) {
        return OnError(kHostNotResolved);
    }
    family_ = AF_INET;
    type_ = SOCK_DGRAM;
    int fd = kInvalidSocket;
    if (CreateSocket(fd, AF_INET, SOCK_DGRAM, 0) != 0) {
        return OnError(kSocketCreateFailed);
    }
    auto descriptor = std::make_shared<SocketDescriptor>(fd);
    {
        std::lock_guard lock(mutex_);
        host_ = hostText;
        peer_ = PeerFromHost(AF_INET, remotePort, hostText);
    }
    remotePort_ = remotePort;
    localPort_ = LocalPortOf(fd);
    ApplyTimeOuts(fd);
    Publish(std::move(descriptor), false);
    return OnError(kSocketOk);
}

int SocketClient::CreateSocket(int& socket, int family, int type, int protocol) {
    socket = ::socket(family, type | SOCK_CLOEXEC, protocol);
    return socket < 0 ? 1 : 0;
}

bool SocketClient::ShutdownAndRelease(std::shared_ptr<SocketDescriptor> d, bool stream) {
    bool ok = true;
    // The shutdown wakes a thread blocked in a read, wait or connect on this
    // socket; datagram sockets need it as much as stream sockets. A socket
    // that is not (or no longer) connected answers ENOTCONN but is woken too.
    if (SocketShutdown(d->fd(), SHUT_RDWR) != 0 && errno != ENOTCONN && stream) {
        ok = false;
    }
    // When no other thread holds the descriptor it is closed here; otherwise
    // the last holder closes it when its call returns.
    if (d.use_count() == 1) {
        const int fd = d->release();
        if (SocketClose(fd) != 0) {
            ok = false;
        }
    }
    return ok;
}

int SocketClient::CloseConnection() {
    std::shared_ptr<SocketDescriptor> connection;
    std::shared_ptr<SocketDescriptor> listening;
    {
        std::lock_guard lock(mutex_);
        connection = std::move(connection_);
        listening = std::move(listening_);
        connection_.reset();
        listening_.reset();
        host_.clear();
    }
    remotePort_ = 0;
    localPort_ = 0;
    listenPort_ = 0;
    if (!connection && !listening) {
        return kSocketOk;
    }
    bool ok = true;
    if (connection) {
        ok = ShutdownAndRelease(std::move(connection), type_ == SOCK_STREAM) && ok;
    }
    if (listening) {
        ok = ShutdownAndRelease(std::move(listening), false) && ok;
    }
    return OnError(ok ? kSocketOk : kSocketCallFailed);
}

int SocketClient::Listen(int port, int backlog, int family, uint32_t address) {
    {
        std::lock_guard lock(mutex_);
        if (listening_) {
            return OnError(kSocketAlreadyOpen);
        }
    }
    int fd = kInvalidSocket;
    if (CreateSocket(fd, family, SOCK_STREAM, protocol_) != 0) {
        return OnError(kSocketCreateFailed);
    }
    auto descriptor = std::make_shared<SocketDescriptor>(fd);
    sockaddr_in local{};
    local.sin_family = static_cast<sa_family_t>(family);
    local.sin_port = htons(static_cast<uint16_t>(port));
    local.sin_addr.s_addr = htonl(address);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return OnError(kBindFailed);
    }
    if (::listen(fd, backlog) != 0) {
        return OnError(kListenFailed);
    }
    ApplyTimeOuts(fd);
    listenPort_ = LocalPortOf(fd);
    Publish(std::move(descriptor), true);
    return OnError(kSocketOk);
}

int SocketClient::WaitForAccept(long seconds) {
    std::shared_ptr<SocketDescriptor> listening;
    {
        std::lock_guard lock(mutex_);
        listening = listening_;
    }
    if (!listening) {
        return OnError(kSocketCallFailed);
    }
    pollfd p{listening->fd(), POLLIN, 0};
    return OnError(::poll(&p, 1, PollMilliseconds(seconds, 0)) == 1 ? kSocketOk
                                                                    : kSocketCallFailed);
}

int SocketClient::AcceptConnection() {
    std::shared_ptr<SocketDescriptor> listening;
    std::shared_ptr<SocketDescriptor> old;
    {
        std::lock_guard lock(mutex_);
        listening = listening_;
        old = std::move(connection_);
        connection_.reset();
    }
    if (old && !ShutdownAndRelease(std::move(old), type_ == SOCK_STREAM)) {
        return OnError(kSocketCallFailed);
    }
    if (!listening) {
        return OnError(kSocketCallFailed);
    }
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const int fd =
        ::accept4(listening->fd(), reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC);
    if (fd < 0) {
        return OnError(kSocketCallFailed);
    }
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &from.sin_addr, text, sizeof text);
    type_ = SOCK_STREAM;
    {
        std::lock_guard lock(mutex_);
        host_ = text;
        peer_ = from;
    }
    remotePort_ = ntohs(from.sin_port);
    localPort_ = LocalPortOf(fd);
    ApplyTimeOuts(fd);
    Publish(std::make_shared<SocketDescriptor>(fd), false);
    return OnConnect(fd, text);
}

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
    char scratch[256];
    while (DataWaiting() != 0) {
        if (Receive(scratch, sizeof scratch, 0) <= 0) {
            break;
        }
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

// ---- Hooks ---------------------------------------------------------------

int SocketClient::OnError(int error) {
    return error;
}

int SocketClient::OnReceiveStatus(int) {
    return IsAborted() == 0 ? 1 : 0;
}

int SocketClient::OnSendStatus(int) {
    return IsAborted() == 0 ? 1 : 0;
}

int SocketClient::IsAborted() {
    return 0;
}

// ---- Options and queries -------------------------------------------------

int SocketClient::SetRecvTimeOut(int milliseconds) {
    const SocketLease lease = LeaseSocket();
    const timeval tv = ToTimeval(milliseconds);
    if (!lease || ::setsockopt(lease.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        return OnError(kSocketCallFailed);
    }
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

void SocketClient::ApplyTimeOuts(int fd) {
    const timeval rcv = ToTimeval(recvTimeOutMs_);
    const timeval snd = ToTimeval(sendTimeOutMs_);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &rcv, sizeof rcv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &snd, sizeof snd);
}

int SocketClient::SetNonBlocking(int flag) {
    const SocketLease lease = LeaseSocket();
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
    return GetIntOption(LeaseSocket().fd(), SO_SNDBUF);
}

int SocketClient::GetReceiveBufferSize() {
    return GetIntOption(LeaseSocket().fd(), SO_RCVBUF);
}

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
    if (text.empty() || IsReservedInvalidName(text)) {
        return OnError(kHostNotFound);
    }
    const std::string host(text);
    addrinfo hints{};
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
    return readable ? 0 : 1;
}

int SocketClient::ResetWinsock() {
    std::shared_ptr<SocketDescriptor> connection;
    std::shared_ptr<SocketDescriptor> listening;
    {
        std::lock_guard lock(mutex_);
        connection = std::move(connection_);
        listening = std::move(listening_);
        connection_.reset();
        listening_.reset();
        host_.clear();
    }
    remotePort_ = 0;
    localPort_ = 0;
    listenPort_ = 0;
    // The sockets are released rather than forgotten, so a reset never leaks
    // a descriptor.
    if (connection) {
        ShutdownAndRelease(std::move(connection), type_ == SOCK_STREAM);
    }
    if (listening) {
        ShutdownAndRelease(std::move(listening), false);
    }
    return OnError(kSocketOk);
}

int SocketClient::GetSocketHandle() const {
    return LeaseSocket().fd();
}

SocketLease SocketClient::LeaseSocket() const {
    std::lock_guard lock(mutex_);
    return SocketLease(connection_);
}

sockaddr_in SocketClient::GetPeerAddress() const {
    std::lock_guard lock(mutex_);
    return peer_;
}

// ---- Internals -----------------------------------------------------------

bool SocketClient::IsCurrent(const SocketLease& lease) const {
    std::lock_guard lock(mutex_);
    return lease.valid() && connection_ == lease.descriptor();
}

void SocketClient::Publish(std::shared_ptr<SocketDescriptor> d, bool listening) {
    std::lock_guard lock(mutex_);
    (listening ? listening_ : connection_) = std::move(d);
}

std::string SocketClient::HostText() const {
    std::lock_guard lock(mutex_);
    return host_;
}

sockaddr_in SocketClient::PeerFromHost(int family, int port, const std::string& host) const {
    sockaddr_in peer{};
    peer.sin_family = static_cast<sa_family_t>(family);
    peer.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_aton(host.c_str(), &peer.sin_addr) == 0) {
        peer.sin_addr.s_addr = INADDR_NONE;
    }
    return peer;
}

}  // namespace pv::net
