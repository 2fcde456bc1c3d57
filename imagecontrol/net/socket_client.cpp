/*
 * Opens, publishes and tears down the connection and listening sockets so that one thread can end
 * another's blocked call. A new descriptor goes into a shared SocketDescriptor, which Publish
 * stores under mutex_; a working call keeps its own reference and runs its system calls without
 * the lock. Closing takes the sockets out under the lock and shuts them down outside it, so a
 * woken thread can lock the mutex at once. Connect and AcceptConnection finish with the OnConnect
 * hook, when address, ports and time-outs are already in place.
 */
#include "imagecontrol/net/socket_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "imagecontrol/net/port_number.h"
#include "socket_internal.h"

namespace pv::net {

using detail::Clamp;
using detail::DebugLine;
using detail::LocalPortOf;
using detail::ToTimeval;

SocketClient::SocketClient() = default;

SocketClient::~SocketClient() {
    // The derived part is already destroyed here, so the virtual calls made inside, OnError
    // included, reach this class's own versions.
    CloseConnection();
}

// ---- Connections ---------------------------------------------------------

bool SocketClient::TakeHostText(const char* host, bool broadcastAsIs, std::string& out) {
    const char* text = host != nullptr ? host : "";
    if ((broadcastAsIs && std::strcmp(text, "255.255.255.255") == 0) || IsDottedAddress(text)) {
        // Cut to 29 characters, the most that the buffer for a resolved name holds beside its
        // zero.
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
    if (!IsPortNumber(port)) {
        return OnError(kPortOutOfRange);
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
    // The references held here keep fd from being closed, and its number from being reused, until
    // this call returns. IsCurrent compares the lease with connection_ to notice a close from
    // another thread.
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
        // Another thread may have closed this socket and published a new one since, which must not
        // be dropped in its place.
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
    // This acts on the published socket, so it has to follow Publish. Without it connect itself
    // would block and the time-out could not apply.
    if (bounded && SetNonBlocking(1) != 0) {
        return fail(kConnectFailed);
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        // EINPROGRESS means that the attempt goes on in the background; any other errno is final.
        if (errno != EINPROGRESS || !bounded) {
            return fail(kConnectFailed);
        }
        if (WaitForSend(timeOutSeconds, 0) != 0) {
            return fail(kConnectTimedOut);
        }
        int soError = 0;
        socklen_t len = sizeof soError;
        // Writability only shows that the attempt has ended, and SO_ERROR tells how. A shutdown by
        // CloseConnection ends the wait as well, hence the check that the socket is still ours.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) != 0 || soError != 0 ||
            !IsCurrent(lease)) {
            return fail(kConnectFailed);
        }
    }
    if (!IsCurrent(lease)) {
        return fail(kConnectFailed);  // closed from another thread meanwhile
    }
    // Back to blocking mode, so that later reads and sends wait up to their time-outs instead of
    // returning at once.
    if (bounded && SetNonBlocking(0) != 0) {
        return fail(kSocketCallFailed);
    }
    ApplyTimeOuts(fd);
    remotePort_ = port;
    localPort_ = LocalPortOf(fd);
    // A nonzero result refuses the connection: the ports are cleared, the socket is dropped and
    // the number goes back to the caller through OnError.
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
    if (!IsPortNumber(remotePort)) {
        return OnError(kPortOutOfRange);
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
    // Published last, unlike in Connect, as there is no wait to cut short: a thread that finds the
    // socket also finds its peer and time-outs set.
    Publish(std::move(descriptor), false);
    return OnError(kSocketOk);
}

int SocketClient::CreateSocket(int& socket, int family, int type, int protocol) {
    // SOCK_CLOEXEC keeps programs started by this process from inheriting the socket.
    socket = ::socket(family, type | SOCK_CLOEXEC, protocol);
    return socket < 0 ? 1 : 0;
}

// Callers move their reference in. A copy left behind would hold the count above 1 and put off the
// close, whose result would then go unreported.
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
        // Pairs with the other holders' release of their reference, so their
        // last use of the descriptor happens before this close.
        std::atomic_thread_fence(std::memory_order_acquire);
        const int fd = d->release();
        if (SocketClose(fd) != 0) {
            ok = false;
        }
    }
    return ok;
}

SocketClient::DetachedSockets SocketClient::DetachSockets() {
    DetachedSockets sockets;
    {
        std::lock_guard lock(mutex_);
        sockets.connection = std::move(connection_);
        sockets.listening = std::move(listening_);
        connection_.reset();
        listening_.reset();
        host_.clear();
    }
    // type_ stays as it is, because ReleaseDetached still needs it to judge the shutdown.
    remotePort_ = 0;
    localPort_ = 0;
    listenPort_ = 0;
    return sockets;
}

bool SocketClient::ReleaseDetached(DetachedSockets sockets) {
    bool ok = true;
    if (sockets.connection) {
        ok = ShutdownAndRelease(std::move(sockets.connection), type_ == SOCK_STREAM) && ok;
    }
    if (sockets.listening) {
        // The call stands to the left of ok so that a failure on the connection does not skip it.
        // With false, a failed shutdown is ignored and only a failed close counts.
        ok = ShutdownAndRelease(std::move(sockets.listening), false) && ok;
    }
    return ok;
}

int SocketClient::CloseConnection() {
    // When two threads close at once, the lock gives the sockets to one of them; the other finds
    // nothing and returns 0 without calling OnError.
    DetachedSockets sockets = DetachSockets();
    if (!sockets.connection && !sockets.listening) {
        return kSocketOk;
    }
    return OnError(ReleaseDetached(std::move(sockets)) ? kSocketOk : kSocketCallFailed);
}

int SocketClient::Listen(int port, int backlog, int family, uint32_t address) {
    if (port != 0 && !IsPortNumber(port)) {  // 0: any free port
        return OnError(kPortOutOfRange);
    }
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
    // If this or listen fails, the local descriptor is the only reference and closes the socket on
    // return.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return OnError(kBindFailed);
    }
    if (::listen(fd, backlog) != 0) {
        return OnError(kListenFailed);
    }
    ApplyTimeOuts(fd);
    // Asked of the socket rather than copied from port, because with port 0 the system picks the
    // number.
    listenPort_ = LocalPortOf(fd);
    Publish(std::move(descriptor), true);
    return OnError(kSocketOk);
}

int SocketClient::WaitForAccept(long seconds) {
    std::shared_ptr<SocketDescriptor> listening;
    {
        std::lock_guard lock(mutex_);
        // The copy keeps the listening socket's number valid during the poll, which runs without
        // the lock so that CloseConnection can get in.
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
        // The old connection is given up first, so it is gone even when nothing is listening or
        // the accept fails.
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
    // Set only now, because releasing the old connection above still depended on its own type.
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
    // The hook's result is returned as it is, and the accepted socket stays open whatever it says,
    // unlike in Connect.
    return OnConnect(fd, text);
}

// ---- Hooks ---------------------------------------------------------------

int SocketClient::OnError(int error) {
    return error;
}

int SocketClient::OnReceiveStatus(int) {
    // Overriding IsAborted alone is enough to stop transfers both ways: a nonzero answer there
    // becomes 0 here and in OnSendStatus.
    return IsAborted() == 0 ? 1 : 0;
}

int SocketClient::OnSendStatus(int) {
    return IsAborted() == 0 ? 1 : 0;
}

int SocketClient::IsAborted() {
    return 0;
}

// ---- Internals -----------------------------------------------------------

bool SocketClient::IsCurrent(const SocketLease& lease) const {
    std::lock_guard lock(mutex_);
    // Compares descriptor objects rather than socket numbers, which the system reuses, so a newer
    // connection is never taken for the leased one.
    return lease.valid() && connection_ == lease.descriptor();
}

void SocketClient::Publish(std::shared_ptr<SocketDescriptor> d, bool listening) {
    // Whatever the slot held is let go without a shutdown, so callers make sure beforehand that it
    // is empty.
    std::lock_guard lock(mutex_);
    (listening ? listening_ : connection_) = std::move(d);
}

std::string SocketClient::HostText() const {
    std::lock_guard lock(mutex_);
    // Returned as a copy, so the caller reads nothing of host_ once the lock is released.
    return host_;
}

sockaddr_in SocketClient::PeerFromHost(int family, int port, const std::string& host) const {
    sockaddr_in peer{};
    peer.sin_family = static_cast<sa_family_t>(family);
    // Connect and CreateUDPSocket have checked the range, so the cast cuts nothing off.
    peer.sin_port = htons(static_cast<uint16_t>(port));
    if (::inet_aton(host.c_str(), &peer.sin_addr) == 0) {
        peer.sin_addr.s_addr = INADDR_NONE;
    }
    return peer;
}

}  // namespace pv::net
