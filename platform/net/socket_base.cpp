/*
 * Implements the socket primitives as thin wrappers over the POSIX calls. Reads and writes repeat
 * when a signal interrupts them, so callers don't see EINTR, and waiting goes through poll with a
 * time computed by PollMilliseconds.
 */
#include "pv/net/socket_base.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace pv::net {

int SocketBase::OnConnect(int, const char*) {
    return 0;
}

int SocketBase::SocketClose(int socket) {
    return ::close(socket);
}

int SocketBase::SocketShutdown(int socket, int how) {
    return ::shutdown(socket, how);
}

long SocketBase::SocketRecv(int socket, char* buffer, size_t length, int flags) {
    long n;
    do {
        n = ::recv(socket, buffer, length, flags);
    } while (n < 0 && errno == EINTR);
    return n;
}

long SocketBase::SocketSend(int socket, const char* data, size_t length, int flags) {
    long n;
    do {
        n = ::send(socket, data, length, flags | MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n;
}

int SocketBase::IsDataWaiting(int socket) {
    int waiting = 0;
    // A failed query counts as no data. A peer that has closed also gives 0 here, so this call
    // alone cannot tell a closed connection from a silent one.
    if (::ioctl(socket, FIONREAD, &waiting) != 0) {
        return 0;
    }
    return waiting > 0 ? 1 : 0;
}

int SocketBase::SocketWaitForReceive(int socket, long seconds, long microseconds) {
    // poll ignores a negative descriptor and would sleep for the whole time, so a missing socket
    // is reported as a time-out at once.
    if (socket < 0) {
        return 1;
    }
    pollfd p{socket, POLLIN, 0};
    const int rc = ::poll(&p, 1, PollMilliseconds(seconds, microseconds));
    // A socket that was shut down or reset reports itself readable too: the
    // next read then returns at once with the end or the error.
    return rc == 1 && (p.revents & (POLLIN | POLLHUP | POLLERR)) != 0 ? 0 : 1;
}

int PollMilliseconds(long seconds, long microseconds) {
    if (seconds < 0) {
        seconds = 0;
    }
    if (microseconds < 0) {
        microseconds = 0;
    }
    // Rounding up keeps a short wait from becoming a poll that does not wait: 1 microsecond gives
    // 1 ms, 1500 give 2 ms. The sum is made in long long and then capped at INT_MAX.
    const long long ms = static_cast<long long>(seconds) * 1000 +
                         (static_cast<long long>(microseconds) + 999) / 1000;
    return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

}  // namespace pv::net
