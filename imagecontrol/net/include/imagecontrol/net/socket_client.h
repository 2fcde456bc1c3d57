// The image control's one class for TCP and UDP traffic: a blocking socket
// wrapper whose every failing operation reports an error number of
// socket_errors.h through the overridable hook OnError.
//
// An object holds at most one connection socket and one listening socket and
// is used by one thread at a time, with one exception: CloseConnection may be
// called from any other thread to end a blocked wait or read. It shuts the
// socket down (which wakes the blocked call at once) and drops the object's
// reference; the descriptor is closed by the last thread that lets go of it,
// so a number that is still in use is never handed to another socket. The
// interrupted call returns with an error, and the worker's next operation
// finds no socket.
//
// Buffers are passed as spans: a read never stores more than its span holds,
// whatever length the caller (or a peer's announced length) asks for.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "imagecontrol/net/socket_base.h"
#include "imagecontrol/net/socket_descriptor.h"
#include "imagecontrol/net/socket_errors.h"

namespace pv::net {

class SocketClient : public SocketBase {
public:
    static constexpr int kDefaultTimeOutMs = 30000;
    static constexpr size_t kHostTextSize = 30;  // dotted IPv4 text, at most 29 characters

    SocketClient();
    ~SocketClient() override;
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    // ---- Virtual operations (a derived client appends its own after these).

    // Connects to host:port. A time-out of 0 or more seconds bounds the
    // connect (non-blocking connect and a wait for writability); a negative
    // one connects without a limit. 16 while a socket is open, 27 for a port
    // outside 1 to 65535, 100 when the name does not resolve, 17, 19 refused
    // or unreachable, 5 no answer in time; otherwise OnConnect's result.
    virtual int Connect(int port, const char* host, int timeOutSeconds, int family = AF_INET,
                        int type = SOCK_STREAM);
    // An unbound datagram socket whose SendTo goes to host:remotePort (27 for
    // a port outside 1 to 65535). The local port and address are not
    // applied.
    virtual int CreateUDPSocket(int localPort, int remotePort, const char* host,
                                const char* localAddress);
    // 0, or 1 when socket() fails.
    virtual int CreateSocket(int& socket, int family, int type, int protocol);
    // Shuts down and releases both sockets; safe from any thread. 0 when
    // nothing was open.
    virtual int CloseConnection();
    // A listening stream socket on address:port (address in host byte order).
    virtual int Listen(int port, int backlog, int family, uint32_t address);
    // 0 when a connection is waiting to be accepted within the time, else 1.
    virtual int WaitForAccept(long seconds);
    // Replaces the connection socket by an accepted one; OnConnect's result.
    virtual int AcceptConnection();
    // One send of length bytes (a length below 1: the text up to its zero).
    // Bytes sent, 0 on failure.
    virtual int Send(const char* data, int length);
    // Sends until all is gone or a send moves nothing; the total sent.
    virtual int SendAll(const char* data, int length);
    // One datagram to the stored host and remote port; length receives
    // sendto's result. 15 without a socket, 22 on failure.
    virtual int SendTo(const char* data, int& length);
    // 0 when the connection socket is writable within the time, else 1.
    virtual int WaitForSend(long seconds, long microseconds);
    // One read of at most length bytes; with a time-out of 1 to 32766 seconds
    // it first waits for data (nothing: 0 without reading). recv's result:
    // bytes, 0 when the peer closed, -1 on error or when the socket was
    // closed by another thread during the call.
    virtual int Receive(std::span<char> buffer, int length, int timeOutSeconds);
    // Reads until length bytes are stored, a wait runs out, a read fails or
    // 151 reads were made; the bytes stored.
    virtual int ReceiveFull(std::span<char> buffer, int length, int timeOutSeconds);
    // Reads byte by byte up to the terminator (mode 1: CR LF CR LF, mode 2:
    // "HTTP") and no further, so what follows stays in the socket. The bytes
    // stored; a zero follows them when the buffer has room.
    virtual int ReadHttpHeader(std::span<char> buffer, int limit, int timeOutSeconds, int mode);
    // One line up to and including LF, at most buffer.size() - 1 bytes, always
    // zero-terminated. The bytes stored (0 when nothing came).
    virtual int ReceiveLine(std::span<char> buffer, int timeOutSeconds);
    // Discards what is waiting, at most as many bytes as the socket's receive
    // buffer holds, so a peer that keeps sending cannot hold it; always 0.
    virtual int ClearReceiveBuffer();
    // One datagram of at most length bytes; length receives its size and the
    // sender becomes the peer address. 15, 20 nothing in time, 1 datagram
    // longer than the buffer (it is consumed; the next call gets the next
    // one), 21 failure.
    virtual int ReceiveFrom(std::span<char> buffer, int& length, int timeOutSeconds);
    // 0 when the connection socket is readable within the time, else 1.
    virtual int WaitForReceive(long seconds, long microseconds);
    // Every error result passes through here; the base returns it unchanged.
    virtual int OnError(int error);
    // Progress of long transfers: nonzero to go on.
    virtual int OnReceiveStatus(int bytesSoFar);
    virtual int OnSendStatus(int bytesSoFar);
    // Nonzero asks a running transfer to stop; the base never aborts.
    virtual int IsAborted();

    // ---- Plain operations.

    // SO_RCVTIMEO / SO_SNDTIMEO on the connection socket; the value is kept
    // (and applied to every later socket) only when that succeeds.
    int SetRecvTimeOut(int milliseconds);
    int SetSendTimeOut(int milliseconds);
    int GetRecvTimeOut() const { return recvTimeOutMs_; }
    int GetSendTimeOut() const { return sendTimeOutMs_; }
    int SetNonBlocking(int flag);
    int IsNonBlocking() const { return nonBlocking_; }
    int DataWaiting();
    int GetSendBufferSize();
    int GetReceiveBufferSize();
    int SetSendBufferSize(int bytes);
    int SetReceiveBufferSize(int bytes);
    // Any SOL_SOCKET option on the connection socket: setsockopt's result.
    int SetSocketOption(int option, const int* value);
    int GetSocketOption(int option, int& value);
    // The first IPv4 address of the part of name after its last '@', as
    // dotted text. 7 nothing found, 35 result too long for the buffer.
    int ResolveHostName(const char* name, std::span<char> result);
    static int IsDottedAddress(const char* text);
    // 1 while the connection is alive, 0 when it is gone.
    int IsConnected();
    // Drops both sockets and the stored peer; 0.
    int ResetWinsock();

    int GetRemotePort() const { return remotePort_; }
    int GetLocalPort() const { return localPort_; }
    int GetListenPort() const { return listenPort_; }
    // The connection socket's number, kInvalidSocket when none. A thread that
    // reads on it while another thread may close the connection holds
    // LeaseSocket() instead, which keeps the number valid.
    int GetSocketHandle() const;
    SocketLease LeaseSocket() const;
    // Where SendTo/connect went, or the sender of the last datagram received.
    sockaddr_in GetPeerAddress() const;

private:
    bool IsCurrent(const SocketLease& lease) const;
    void Publish(std::shared_ptr<SocketDescriptor> d, bool listening);
    // Shuts a socket down and closes it now when nobody else uses it; false
    // when a call failed.
    bool ShutdownAndRelease(std::shared_ptr<SocketDescriptor> d, bool stream);
    // Both sockets, taken out of the client.
    struct DetachedSockets {
        std::shared_ptr<SocketDescriptor> connection;
        std::shared_ptr<SocketDescriptor> listening;
    };
    // Takes both sockets out and forgets the host and the ports.
    DetachedSockets DetachSockets();
    // Shuts down and releases what DetachSockets took; false when a call
    // failed.
    bool ReleaseDetached(DetachedSockets sockets);
    void ApplyTimeOuts(int fd);
    std::string HostText() const;
    sockaddr_in PeerFromHost(int family, int port, const std::string& host) const;
    // The host text for Connect and CreateUDPSocket: a dotted address as given,
    // a name resolved; false when the name does not resolve.
    bool TakeHostText(const char* host, bool broadcastAsIs, std::string& out);
    bool PeerHasClosed(int fd);

    std::atomic<int> remotePort_{0};
    std::atomic<int> localPort_{0};
    std::atomic<int> listenPort_{0};
    int protocol_ = 0;
    std::atomic<int> family_{AF_INET};
    std::atomic<int> type_{SOCK_STREAM};
    std::atomic<int> nonBlocking_{0};
    std::atomic<int> sendTimeOutMs_{kDefaultTimeOutMs};
    std::atomic<int> recvTimeOutMs_{kDefaultTimeOutMs};

    mutable std::mutex mutex_;  // guards the fields below
    std::string host_;
    sockaddr_in peer_{};
    std::shared_ptr<SocketDescriptor> connection_;
    std::shared_ptr<SocketDescriptor> listening_;
};

}  // namespace pv::net
