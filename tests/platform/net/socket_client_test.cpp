// The socket client against loopback peers: connect results, line, header,
// full and datagram reads, sends to a closed peer, hooks and listening.
#include <arpa/inet.h>
#include <poll.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "http_server.h"
#include "pv/net/socket_client.h"
#include "socket_fixture.h"
#include "udp_peer.h"
#include "unanswering_peer.h"

namespace pv::net::test {
namespace {

using testkit::HttpResponse;
using testkit::HttpServer;
using namespace std::chrono_literals;

// Records every result that passes through the error hook.
class RecordingClient : public SocketClient {
public:
    // Closes while the derived part still exists: once the base destructor runs, errors is gone
    // and virtual calls no longer reach this class.
    ~RecordingClient() override { CloseConnection(); }
    // Hands the code back unchanged, so that recording does not alter what passes through the
    // hook.
    int OnError(int error) override {
        errors.push_back(error);
        return error;
    }
    std::vector<int> errors;
};

// The bytes are the whole reply, status line included, so a test can also send text that is not
// HTTP. With holdOpen the connection stays open after them, and a read cannot end merely because
// the peer closed.
HttpResponse Bytes(std::string bytes, bool holdOpen = false) {
    HttpResponse r;
    r.bytes = std::move(bytes);
    r.holdOpen = holdOpen;
    return r;
}

// Connects to the server and sends a GET for target.
void Request(SocketClient& c, const HttpServer& server, const std::string& target) {
    // A failed ASSERT leaves this helper, not the test that called it.
    ASSERT_EQ(c.Connect(server.port(), HttpServer::kHost, 3), kSocketOk);
    const std::string request = "GET " + target + " HTTP/1.0\r\n\r\n";
    ASSERT_EQ(c.SendAll(request.c_str(), static_cast<int>(request.size())),
              static_cast<int>(request.size()));
}

// A loopback port with nothing listening: a bound socket that never listens.
class ClosedPort {
public:
    // Binding to port 0 lets the system pick a free port, and getsockname reads the number back,
    // in network byte order until ntohs. The descriptor stays open for the object's lifetime,
    // which keeps the port reserved while connects to it are refused.
    ClosedPort() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = Loopback(0);
        socklen_t len = sizeof a;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~ClosedPort() { ::close(fd_); }
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

TEST_F(SocketTest, ConnectFailuresLeaveNoSocketOpen) {
    // Both peers must outlive the loop, since the table holds just their port numbers. As locals
    // of the test body they are gone before TearDown counts descriptors.
    testkit::UnansweringPeer silent;
    ClosedPort closed;
    struct Case {
        const char* what;
        const char* host;
        int port;
        int timeOut;
        int expected;
    };
    // The .invalid domain is reserved, so no real host can bear these names. The row with '@' and
    // the trailing dot expects the same result as the plain name, in whatever case the domain is
    // written.
    const Case cases[] = {
        {"no answer within the time-out", "127.0.0.1", silent.port(), 1, kConnectTimedOut},
        {"closed port", "127.0.0.1", closed.port(), 3, kConnectFailed},
        {"closed port, connect without a limit", "127.0.0.1", closed.port(), -1, kConnectFailed},
        {"name in the .invalid domain", "camera.invalid", 80, 3, kHostNotResolved},
        {"user@name in the .invalid domain", "admin@cam.INVALID.", 80, 3, kHostNotResolved},
        {"empty host", "", 80, 3, kHostNotResolved},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingClient client;
        const auto start = Clock::now();
        EXPECT_EQ(client.Connect(c.port, c.host, c.timeOut), c.expected);
        const auto elapsed = MillisecondsSince(start);
        // Must be an ASSERT: back() on an empty vector is undefined.
        ASSERT_FALSE(client.errors.empty());
        EXPECT_EQ(client.errors.back(), c.expected) << "the result passes through OnError";
        EXPECT_EQ(client.GetSocketHandle(), kInvalidSocket);
        EXPECT_EQ(client.GetRemotePort(), 0);
        if (c.expected == kConnectTimedOut) {
            // 900 is 100 ms below the second asked for, so a wait that ends slightly early by this
            // clock still passes.
            EXPECT_GE(elapsed, 900);  // the time-out of one second was kept
            EXPECT_LT(elapsed, MillisecondsIn(testkit::kPatience));  // and it ended
        }
    }
}

TEST_F(SocketTest, ConnectWhileOpenIsRefusedAndTheConnectionStillWorks) {
    HttpServer server;
    server.route("/a", Bytes("HTTP/1.0 200 OK\r\n\r\n"));
    SocketClient c;
    ASSERT_EQ(c.Connect(server.port(), HttpServer::kHost, 3), kSocketOk);
    const int handle = c.GetSocketHandle();
    EXPECT_GT(c.GetLocalPort(), 0);
    EXPECT_EQ(c.GetRemotePort(), server.port());

    // Both ways of opening must be refused before they touch the open socket; the unchanged handle
    // and the exchange below show that it survived.
    EXPECT_EQ(c.Connect(server.port(), HttpServer::kHost, 3), kSocketAlreadyOpen);
    EXPECT_EQ(c.CreateUDPSocket(0, 9, "127.0.0.1", ""), kSocketAlreadyOpen);
    EXPECT_EQ(c.GetSocketHandle(), handle);

    const char request[] = "GET /a HTTP/1.0\r\n\r\n";
    // A length of 0 stands for the text up to its NUL, here 19 bytes.
    EXPECT_EQ(c.Send(request, 0), static_cast<int>(std::strlen(request)));
    char reply[64] = {};
    // The reply is 15 characters of status line and two CR LF pairs, 19 bytes in all. The zeroed
    // buffer supplies the NUL that the string comparison needs.
    EXPECT_EQ(c.ReceiveFull(reply, 19, 2), 19);
    EXPECT_STREQ(reply, "HTTP/1.0 200 OK\r\n\r\n");
    EXPECT_EQ(c.CloseConnection(), kSocketOk);
    EXPECT_EQ(c.CloseConnection(), kSocketOk) << "nothing open";
    EXPECT_EQ(c.GetSocketHandle(), kInvalidSocket);
}

// The server is there to connect to, so it is the hook's return code that ends the connection.
// That code becomes the result of Connect and the last one given to OnError.
TEST_F(SocketTest, AConnectionRefusedByOnConnectIsClosed) {
    struct Refusing : RecordingClient {
        int OnConnect(int, const char* peer) override {
            // Copied into a string, so the check after Connect does not depend on how long the
            // pointer stays valid.
            seenPeer = peer;
            return kHostNotFound;
        }
        std::string seenPeer;
    } c;
    HttpServer server;
    EXPECT_EQ(c.Connect(server.port(), "127.0.0.1", 3), kHostNotFound);
    EXPECT_EQ(c.seenPeer, "127.0.0.1") << "the host as the caller gave it";
    EXPECT_EQ(c.GetSocketHandle(), kInvalidSocket);
    EXPECT_EQ(c.GetLocalPort(), 0);
    EXPECT_EQ(c.errors.back(), kHostNotFound);
}

TEST_F(SocketTest, OnConnectStartSeesThePublishedSocketAndItsRefusalEndsTheConnect) {
    struct Refusing : RecordingClient {
        int OnConnectStart(int socket) override {
            // Has to be compared inside the hook: once the refused connect has returned, the
            // handle is back at kInvalidSocket.
            publishedAtStart = GetSocketHandle() == socket;
            return kConnectFailed;
        }
        bool publishedAtStart = false;
    } c;
    HttpServer server;
    EXPECT_EQ(c.ConnectWithin(server.port(), "127.0.0.1", std::chrono::seconds(3)), kConnectFailed);
    EXPECT_TRUE(c.publishedAtStart) << "a close from another thread could not find the socket";
    EXPECT_EQ(c.GetSocketHandle(), kInvalidSocket);
    EXPECT_EQ(c.errors.back(), kConnectFailed);
}

TEST_F(SocketTest, ConnectWithinKeepsItsBoundInMilliseconds) {
    testkit::UnansweringPeer silent;
    SocketClient c;
    const auto start = Clock::now();
    EXPECT_EQ(c.ConnectWithin(silent.port(), "127.0.0.1", std::chrono::milliseconds(300)),
              kConnectTimedOut);
    const auto elapsed = MillisecondsSince(start);
    // A bound cut down to whole seconds would turn 300 ms into 0 and return too early for this
    // check. The 50 ms below the bound allow for timer rounding.
    EXPECT_GE(elapsed, 250);
    EXPECT_LT(elapsed, MillisecondsIn(testkit::kPatience));
    EXPECT_EQ(c.GetSocketHandle(), kInvalidSocket);
}

TEST_F(SocketTest, ReceiveLine) {
    HttpServer server;
    // Held open and without an LF, so the full buffer is what has to end the read, not a close by
    // the peer.
    server.route("/nolf", Bytes("abcdefghijklmnop", true));
    server.route("/lines", Bytes("220 ready\r\n250 next\r\n", true));
    server.route("/partial", Bytes("abc"));  // then the server closes

    {
        SCOPED_TRACE("a line without LF that fills the buffer");
        SocketClient c;
        Request(c, server, "/nolf");
        // Eight bytes hold seven characters and the terminating NUL, hence the result 7 and
        // "abcdefg".
        std::vector<char> line(8);
        EXPECT_EQ(c.ReceiveLine(line, kDataWaitSeconds), 7);
        EXPECT_STREQ(line.data(), "abcdefg");
    }
    {
        SCOPED_TRACE("lines end after their LF; the next stays in the socket");
        SocketClient c;
        Request(c, server, "/lines");
        std::vector<char> line(64);
        // The count includes the line end: "220 ready" is 9 characters and CR LF makes 11. The
        // next line is 8 and 2, so 10.
        EXPECT_EQ(c.ReceiveLine(line, kDataWaitSeconds), 11);
        EXPECT_STREQ(line.data(), "220 ready\r\n");
        EXPECT_EQ(c.ReceiveLine(line, kDataWaitSeconds), 10);
        EXPECT_STREQ(line.data(), "250 next\r\n");
    }
    {
        SCOPED_TRACE("a line without LF whose peer closes returns what came, at once");
        SocketClient c;
        Request(c, server, "/partial");
        std::vector<char> line(64);
        const auto start = Clock::now();
        EXPECT_EQ(c.ReceiveLine(line, kLongWaitSeconds), 3);
        EXPECT_STREQ(line.data(), "abc");
        EXPECT_LT(MillisecondsSince(start), MillisecondsIn(testkit::kPatience));
    }
    {
        SCOPED_TRACE("IsAborted stops it before reading");
        struct Aborting : SocketClient {
            int IsAborted() override { return 1; }
        } c;
        Request(c, server, "/lines");
        // Filled with 'x' so that the NUL found afterwards must have been written by the call,
        // even though it read nothing.
        std::vector<char> line(64, 'x');
        EXPECT_EQ(c.ReceiveLine(line, 3), 0);
        EXPECT_EQ(line[0], '\0');
    }
}

TEST_F(SocketTest, ReceiveFromReportsAnOversizeDatagramAndKeepsTheNext) {
    testkit::UdpPeer peer;
    SocketClient c;
    ASSERT_EQ(c.CreateUDPSocket(0, peer.port(), testkit::UdpPeer::kHost, ""), kSocketOk);
    // The length goes in as the count to send and comes back as the count sent, so it is set anew
    // before further calls.
    int length = 5;
    ASSERT_EQ(c.SendTo("hello", length), kSocketOk);
    EXPECT_EQ(length, 5);
    const auto first = peer.receive(testkit::kPatience);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->bytes, "hello");
    // The oversize datagram goes first, so that the read after its failure shows whether the short
    // one behind it survived.
    ASSERT_TRUE(peer.sendTo(first->from, std::string(100, 'x')));
    ASSERT_TRUE(peer.sendTo(first->from, "short"));

    std::vector<char> buffer(16);
    length = 1000;  // more than the buffer holds: the buffer is the bound
    // 100 bytes do not fit into 16, and the call fails instead of returning a cut datagram. The
    // failed read still uses that datagram up, so the next call gets "short".
    EXPECT_EQ(c.ReceiveFrom(buffer, length, 2), kSocketCallFailed);
    length = static_cast<int>(buffer.size());
    EXPECT_EQ(c.ReceiveFrom(buffer, length, 2), kSocketOk);
    // The length now holds the 5 bytes received; the string is built from it because no
    // terminating NUL is relied on.
    EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(length)), "short");
    EXPECT_EQ(ntohs(c.GetPeerAddress().sin_port), peer.port());

    // Nothing is queued any more: had a remainder of the oversize datagram been kept, this read
    // would find it instead of timing out.
    length = static_cast<int>(buffer.size());
    EXPECT_EQ(c.ReceiveFrom(buffer, length, 1), kReceiveTimedOut);

    // A received datagram's sender never changes where SendTo goes.
    length = 4;
    ASSERT_EQ(c.SendTo("more", length), kSocketOk);
    const auto second = peer.receive(testkit::kPatience);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->bytes, "more");

    EXPECT_EQ(c.CloseConnection(), kSocketOk);
    length = 4;
    EXPECT_EQ(c.SendTo("gone", length), kNoSocket);
    EXPECT_EQ(c.ReceiveFrom(buffer, length, 1), kNoSocket);
}

TEST_F(SocketTest, ReadHttpHeaderLeavesTheBodyInTheSocket) {
    HttpServer server;
    HttpResponse chunked = Bytes("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nHELLO", true);
    // Sent three bytes at a time, the 38-byte header ends inside a piece: bytes 34 to 36 are "5"
    // CR LF, and bytes 37 to 39 are CR LF "H". The end of the header is thus split over two
    // pieces, and the second also carries the first byte of the body.
    chunked.chunkSize = 3;
    chunked.chunkPause = 5ms;
    server.route("/reply", chunked);
    server.route("/junk", Bytes("xxHTTP/1.0 200 OK\r\n\r\nB", true));

    struct Case {
        const char* what;
        const char* target;
        int mode;
        std::string header;
        char next;
    };
    const Case cases[] = {
        {"mode 1 stops after the blank line", "/reply", 1,
         "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\n", 'H'},
        {"mode 2 stops after HTTP", "/junk", 2, "xxHTTP", '/'},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SocketClient c;
        Request(c, server, k.target);
        // One byte more than the limit of 1024, which leaves room for the NUL checked below.
        std::vector<char> buffer(1025);
        const int n = c.ReadHttpHeader(buffer, 1024, 3, k.mode);
        EXPECT_EQ(std::string(buffer.data(), static_cast<size_t>(n)), k.header);
        EXPECT_EQ(buffer[static_cast<size_t>(n)], '\0');
        char next = 0;
        // Reads one byte past the header. Had the header call taken more from the socket than it
        // returned, this would be a later byte or none.
        EXPECT_EQ(c.Receive({&next, 1}, 1, kDataWaitSeconds), 1);
        EXPECT_EQ(next, k.next);
    }
    {
        SCOPED_TRACE("a limit beyond the buffer is held to the buffer");
        SocketClient c;
        Request(c, server, "/reply");
        std::vector<char> small(10);
        // All ten bytes are data and no NUL follows, so the text must be compared by length.
        EXPECT_EQ(c.ReadHttpHeader(small, 1024, 3, 1), 10);
        EXPECT_EQ(std::string(small.data(), 10), "HTTP/1.0 2");
    }
}

TEST_F(SocketTest, ReceiveFullNeverWritesPastItsBuffer) {
    HttpServer server;
    server.route("/hundred", Bytes(std::string(100, 'b')));  // then the server closes
    SocketClient c;
    Request(c, server, "/hundred");
    std::vector<char> small(16);  // exactly sized, so a write past it is caught
    // The request for 100000 ends at the buffer's 16 bytes. Of the hundred sent, 84 stay in the
    // socket for the next call.
    EXPECT_EQ(c.ReceiveFull(small, 100000, kDataWaitSeconds), 16);
    std::vector<char> rest(200);
    const auto start = Clock::now();
    EXPECT_EQ(c.ReceiveFull(rest, 200, kLongWaitSeconds), 84)
        << "the bytes that came before the peer closed";
    EXPECT_LT(MillisecondsSince(start), MillisecondsIn(testkit::kPatience));
    // A negative count reads nothing and is not an error.
    EXPECT_EQ(c.ReceiveFull(rest, -5, 3), 0);
}

TEST_F(SocketTest, SendAfterThePeerClosedFailsWithoutSigpipe) {
    HttpServer server;
    server.route("/bye", Bytes(""));  // answers nothing and closes
    SocketClient c;
    Request(c, server, "/bye");
    char byte = 0;
    // Waits for the end of the stream, so that the sends below meet a peer that has already
    // closed.
    EXPECT_EQ(c.Receive({&byte, 1}, 1, kDataWaitSeconds), 0) << "the peer closed";
    const std::string block(64 * 1024, 'd');
    // Starts at -1 so that a 0 must come from a Send, which reports failure as 0.
    int lastSent = -1;
    // The first sends may still be taken in before the peer's reset arrives.
    testkit::WaitUntil([&] {
        // By default, writing to a connection that was reset raises SIGPIPE and kills the process,
        // so getting past this loop is itself part of the check.
        lastSent = c.Send(block.data(), static_cast<int>(block.size()));
        return lastSent == 0;
    });
    EXPECT_EQ(lastSent, 0) << "a send to a closed peer fails, and the process lives on";
    EXPECT_EQ(c.IsConnected(), 0);
}

TEST_F(SocketTest, IsConnectedAndClearReceiveBuffer) {
    HttpServer server;
    server.route("/stall", Bytes("", true));
    server.route("/data", Bytes("HTTP/1.0 200 OK\r\n\r\nsome body bytes"));
    {
        SCOPED_TRACE("alive, nothing waiting");
        SocketClient c;
        Request(c, server, "/stall");
        EXPECT_EQ(c.IsConnected(), 1);
        EXPECT_EQ(c.DataWaiting(), 0);
    }
    {
        SCOPED_TRACE("data waiting, then cleared, then the peer's close is seen");
        SocketClient c;
        Request(c, server, "/data");
        // Makes sure that data has arrived before the state is examined; without it DataWaiting
        // could be asked too early.
        ASSERT_EQ(c.WaitForReceive(3, 0), kSocketOk);
        // The peer's close has arrived behind the data.
        ASSERT_TRUE(testkit::WaitUntil([&] {
            // POLLRDHUP is reported only when it is asked for. The zero time-out makes this a mere
            // look, which WaitUntil repeats.
            pollfd p{c.GetSocketHandle(), POLLRDHUP, 0};
            return ::poll(&p, 1, 0) == 1 && (p.revents & POLLRDHUP) != 0;
        }));
        EXPECT_EQ(c.DataWaiting(), 1);
        // Unread bytes still count as connected although the peer has closed. After the drain the
        // end of the stream is next, and the answer turns to 0.
        EXPECT_EQ(c.IsConnected(), 1);
        EXPECT_EQ(c.ClearReceiveBuffer(), kSocketOk);
        EXPECT_EQ(c.DataWaiting(), 0);
        EXPECT_EQ(c.IsConnected(), 0);
    }
    SocketClient none;
    EXPECT_EQ(none.IsConnected(), 0);
    EXPECT_EQ(none.DataWaiting(), 0);
}

// Reads after which the endless peer below gives up, so that a drain without
// a bound still ends and the test can report it.
constexpr long kRunawayReads = 1'000'000;

TEST_F(SocketTest, ClearReceiveBufferEndsWhileThePeerKeepsSending) {
    // The socket primitives of a peer that always has more to send: every
    // read delivers what it asks for and more is waiting at once.
    struct EndlessPeer : SocketClient {
        // Claims waiting data at every call, so the drain cannot end for want of it and needs a
        // limit of its own.
        int IsDataWaiting(int) override { return 1; }
        long SocketRecv(int socket, char* buffer, size_t length, int) override {
            if (socket < 0) {
                return -1;
            }
            // A result of 0 looks like the peer's close and ends a runaway drain. By then reads
            // stands at 1,000,001 or more, which the check on kRunawayReads below reports as a
            // failure.
            if (++reads > kRunawayReads) {
                return 0;
            }
            std::memset(buffer, 'f', length);
            discarded += length;
            return static_cast<long>(length);
        }
        long reads = 0;
        size_t discarded = 0;
    };
    HttpServer server;
    server.route("/stall", Bytes("", true));
    EndlessPeer c;
    // A real connection is still needed: it gives the client a valid descriptor, and the system a
    // receive buffer whose size bounds the drain.
    Request(c, server, "/stall");
    EXPECT_EQ(c.ClearReceiveBuffer(), kSocketOk);
    EXPECT_LE(c.reads, kRunawayReads) << "the drain followed the peer without end";
    EXPECT_GT(c.discarded, 0u);
    EXPECT_LE(c.discarded, static_cast<size_t>(c.GetReceiveBufferSize()))
        << "at most what the socket can hold at once is discarded";
}

TEST_F(SocketTest, ResolveHostName) {
    SocketClient c;
    char text[SocketClient::kHostTextSize] = {};
    EXPECT_EQ(c.ResolveHostName("localhost", text), kSocketOk);
    EXPECT_STREQ(text, "127.0.0.1");
    // Cleared so that the address from the first lookup cannot pass for the result of the second.
    std::memset(text, 0, sizeof text);
    EXPECT_EQ(c.ResolveHostName("user@x@localhost", text), kSocketOk) << "after the last '@'";
    EXPECT_STREQ(text, "127.0.0.1");
    char tiny[5] = {};
    EXPECT_EQ(c.ResolveHostName("localhost", tiny), kBufferTooSmall);
    // The lookup itself answers kHostNotFound, whereas Connect gives kHostNotResolved for a name
    // in this domain. A null name is treated like an unknown one.
    EXPECT_EQ(c.ResolveHostName("nothing.invalid", text), kHostNotFound);
    EXPECT_EQ(c.ResolveHostName(nullptr, text), kHostNotFound);

    EXPECT_EQ(SocketClient::IsDottedAddress("192.168.0.20"), 1);
    EXPECT_EQ(SocketClient::IsDottedAddress("camera.local"), 0);
    EXPECT_EQ(SocketClient::IsDottedAddress(nullptr), 0);
}

TEST_F(SocketTest, TimeOutsAreKeptOnlyWhenTheyCanBeApplied) {
    SocketClient c;
    // The default is 30000 ms. A setting refused for want of a socket must leave the getter at the
    // old value, so that it never reports a time-out that is not in force.
    EXPECT_EQ(c.GetRecvTimeOut(), 30000);
    EXPECT_EQ(c.SetRecvTimeOut(500), kSocketCallFailed) << "no socket yet";
    EXPECT_EQ(c.GetRecvTimeOut(), 30000);
    EXPECT_EQ(c.SetNonBlocking(1), kSocketCallFailed);
    EXPECT_EQ(c.IsNonBlocking(), 0);

    testkit::UdpPeer peer;
    ASSERT_EQ(c.CreateUDPSocket(0, peer.port(), testkit::UdpPeer::kHost, ""), kSocketOk);
    EXPECT_EQ(c.SetRecvTimeOut(500), kSocketOk);
    EXPECT_EQ(c.GetRecvTimeOut(), 500);
    const int one = 1;
    EXPECT_EQ(c.SetSocketOption(SO_BROADCAST, &one), 0);
    // Starts at 0, so the 1 checked below must have been read back from the socket.
    int value = 0;
    EXPECT_EQ(c.GetSocketOption(SO_BROADCAST, value), 0);
    EXPECT_EQ(value, 1);
    EXPECT_GT(c.GetSendBufferSize(), 0);
}

TEST_F(SocketTest, ListenAndAccept) {
    SocketClient listener;
    // Port 0 lets the system choose, and GetListenPort then gives the number to connect to.
    // INADDR_LOOPBACK is passed in host byte order.
    ASSERT_EQ(listener.Listen(0, 5, AF_INET, INADDR_LOOPBACK), kSocketOk);
    const int port = listener.GetListenPort();
    ASSERT_GT(port, 0);
    EXPECT_EQ(listener.Listen(0, 5, AF_INET, INADDR_LOOPBACK), kSocketAlreadyOpen);
    EXPECT_EQ(listener.WaitForAccept(0), kSocketCallFailed) << "nobody is connecting yet";

    SocketClient client;
    ASSERT_EQ(client.Connect(port, "127.0.0.1", 3), kSocketOk);
    EXPECT_EQ(listener.WaitForAccept(3), kSocketOk);
    // The accepted connection belongs to the listener object itself: its remote port is the
    // client's local port, and ReceiveLine on it reads what the client sent.
    EXPECT_EQ(listener.AcceptConnection(), kSocketOk);
    EXPECT_EQ(listener.GetRemotePort(), client.GetLocalPort());
    EXPECT_EQ(client.Send("ping\n", 0), 5);
    std::vector<char> line(32);
    EXPECT_EQ(listener.ReceiveLine(line, kDataWaitSeconds), 5);
    EXPECT_STREQ(line.data(), "ping\n");
    // One close ends both the accepted connection and the listening, so the listen port returns to
    // 0.
    EXPECT_EQ(listener.CloseConnection(), kSocketOk);
    EXPECT_EQ(listener.GetListenPort(), 0);
}

// Besides the cleared handle and port, the fixture's descriptor count would show a socket that the
// reset left open. A second request through the same object then shows that it can connect again.
TEST_F(SocketTest, ResetWinsockReleasesTheSockets) {
    HttpServer server;
    server.route("/stall", Bytes("", true));
    SocketClient c;
    Request(c, server, "/stall");
    EXPECT_EQ(c.ResetWinsock(), kSocketOk);
    EXPECT_EQ(c.GetSocketHandle(), kInvalidSocket);
    EXPECT_EQ(c.GetRemotePort(), 0);
    // The object is ready for a new exchange.
    Request(c, server, "/stall");
}

}  // namespace
}  // namespace pv::net::test
