// The seven socket primitives that every higher socket operation goes
// through. A derived class may replace any of them (a test double, a traced
// socket); the socket client uses them unchanged.
#pragma once

#include <cstddef>

namespace pv::net {

class SocketBase {
public:
    virtual ~SocketBase() = default;

    // Called after a connection was made or accepted; a nonzero result is an
    // error number. The base accepts every connection.
    virtual int OnConnect(int socket, const char* peer);
    // close()'s result.
    virtual int SocketClose(int socket);
    // shutdown()'s result.
    virtual int SocketShutdown(int socket, int how);
    // recv()'s result: bytes, 0 when the peer closed, -1 on error.
    virtual long SocketRecv(int socket, char* buffer, size_t length, int flags);
    // send()'s result. Never raises SIGPIPE: a peer that went away is an
    // error result, not the end of the process.
    virtual long SocketSend(int socket, const char* data, size_t length, int flags);
    // 1 when bytes are waiting to be read, else 0.
    virtual int IsDataWaiting(int socket);
    // 0 when the socket becomes readable within the time, else 1.
    virtual int SocketWaitForReceive(int socket, long seconds, long microseconds);
};

// Milliseconds for poll() from a seconds and microseconds pair, rounded up;
// negative parts count as 0.
int PollMilliseconds(long seconds, long microseconds);

}  // namespace pv::net
