/*
 * Decides what an errno value says about a connection. SocketClient::IsConnected asks
 * PollErrnoMeansGone after its poll and ClassifyPeekErrno after its peek, and treats the
 * connection as lost only for the codes listed here.
 */
#include "pv/net/socket_errors.h"

#include <cerrno>

namespace pv::net {

PeekFailure ClassifyPeekErrno(int err) {
    switch (err) {
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        // Compiled only where the two values differ, since equal case labels would not compile.
        case EWOULDBLOCK:
#endif
            return PeekFailure::NothingYet;
        case EINPROGRESS:
            return PeekFailure::StillAlive;
        // The error cases that mean the connection cannot be used any more.
        case EINTR:
        case EFAULT:
        case EINVAL:
        case ENOTSOCK:
        case EBADF:
        case EMSGSIZE:
        case EOPNOTSUPP:
        case EISCONN:
        case ENETDOWN:
        case ENETRESET:
        case ESHUTDOWN:
        case ETIMEDOUT:
        case ECONNRESET:
        case EPIPE:
        case ENOTCONN:
            return PeekFailure::Gone;
        default:
            // An unlisted code leaves the connection standing.
            return PeekFailure::StillAlive;
    }
}

bool PollErrnoMeansGone(int err) {
    return err == ENOTSOCK || err == EBADF || err == ENETDOWN;
}

}  // namespace pv::net
