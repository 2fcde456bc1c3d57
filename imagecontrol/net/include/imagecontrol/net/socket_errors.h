// Error numbers of the socket client. Every operation that can fail returns
// one of these (0 is success); derived protocol clients add their own numbers
// to the same space.
#pragma once

namespace pv::net {

enum SocketError : int {
    kSocketOk = 0,
    kSocketCallFailed = 1,  // socket option, blocking mode, shutdown or close,
                            // select time-out, accept; an oversize datagram
    kConnectTimedOut = 5,
    kHostNotFound = 7,
    kNoSocket = 15,
    kSocketAlreadyOpen = 16,
    kSocketCreateFailed = 17,
    kBindFailed = 18,
    kConnectFailed = 19,
    kReceiveTimedOut = 20,
    kReceiveFailed = 21,
    kSendFailed = 22,
    kListenFailed = 23,
    kBadMode = 26,
    kPortOutOfRange = 27,  // a port outside 1 to 65535 (port_number.h)
    kBufferTooSmall = 35,
    kSourceOpenFailed = 81,
    kSourceWriteFailed = 83,
    kAborted = 98,
    kHostNotResolved = 100,
};

// How a failed one-byte peek on a connected socket is read by IsConnected,
// from the errno the peek left.
enum class PeekFailure {
    NothingYet,  // would block: treated like a peek that delivered no byte
    StillAlive,  // the connection is taken to be alive
    Gone,        // the connection is taken to be closed
};
PeekFailure ClassifyPeekErrno(int err);

// True when select/poll failing with this errno means the socket itself is
// gone (no socket, network down), so IsConnected reports 0 at once.
bool PollErrnoMeansGone(int err);

}  // namespace pv::net
