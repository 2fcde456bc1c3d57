// The camera kit's peers and the network guard.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "fd_count.h"
#include "http_server.h"
#include "net_guard_policy.h"
#include "stream_camera.h"
#include "unanswering_peer.h"

namespace pv::testkit {
namespace {

using namespace std::chrono_literals;

// The ip must be a numeric IPv4 address, since inet_pton resolves no names; the port is given in
// host byte order.
sockaddr_in Address(const char* ip, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

// A plain client socket, so the kit is tested without the code it serves.
class RawClient {
public:
    explicit RawClient(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = Address("127.0.0.1", port);
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0;
    }
    ~RawClient() { ::close(fd_); }
    bool connected() const { return connected_; }
    void send(const std::string& s) { ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL); }
    // Everything until the peer closes or nothing comes for `quiet`.
    std::string readAll(std::chrono::milliseconds quiet = 2000ms) {
        std::string out;
        char chunk[1024];
        for (;;) {
            pollfd p{fd_, POLLIN, 0};
            // The quiet time starts anew with each wait, so it limits the gap between two reads
            // and not the whole call. A steady sender can keep this loop going far longer than
            // quiet.
            if (::poll(&p, 1, static_cast<int>(quiet.count())) != 1) {
                break;
            }
            const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
            if (n <= 0) {
                break;
            }
            out.append(chunk, static_cast<size_t>(n));
            // Counts the reads that brought data and is not reset between calls, so a test can
            // tell bytes that came in one piece from bytes that came in several.
            ++reads;
        }
        return out;
    }
    int reads = 0;

private:
    int fd_ = -1;
    bool connected_ = false;
};

TEST(NetGuardPolicy, AllowsOnlyLoopbackAndTheTestNamespaces) {
    struct Case {
        const char* ip;
        Where where;
        bool allowed;
    };
    const Case cases[] = {
        {"127.0.0.1", Where::InitialNamespace, true},
        {"127.255.255.255", Where::InitialNamespace, true},
        {"10.213.1.2", Where::InitialNamespace, false},
        {"10.213.1.2", Where::TestNamespace, true},
        {"10.213.1.255", Where::TestNamespace, true},
        {"224.0.0.1", Where::InitialNamespace, false},
        {"224.0.0.1", Where::TestNamespace, true},
        {"255.255.255.255", Where::InitialNamespace, false},
        {"255.255.255.255", Where::TestNamespace, true},
        {"192.168.0.20", Where::InitialNamespace, false},
        {"192.168.0.20", Where::TestNamespace, false},
        {"10.255.255.53", Where::TestNamespace, false},
        {"8.8.8.8", Where::InitialNamespace, false},
        {"0.0.0.0", Where::InitialNamespace, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ip);
        const sockaddr_in a = Address(c.ip, 80);
        EXPECT_EQ(RefusalReason(reinterpret_cast<const sockaddr*>(&a), sizeof a, c.where).empty(),
                  c.allowed);
    }
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_addr = in6addr_loopback;
    EXPECT_TRUE(RefusalReason(reinterpret_cast<sockaddr*>(&v6), sizeof v6, Where::InitialNamespace)
                    .empty());
    ::inet_pton(AF_INET6, "2001:db8::1", &v6.sin6_addr);
    EXPECT_FALSE(
        RefusalReason(reinterpret_cast<sockaddr*>(&v6), sizeof v6, Where::TestNamespace).empty());
    ::inet_pton(AF_INET6, "::ffff:127.0.0.1", &v6.sin6_addr);
    // An IPv4 loopback address in its IPv6-mapped form counts as loopback too, so a dual-stack
    // socket can still reach this machine.
    EXPECT_TRUE(RefusalReason(reinterpret_cast<sockaddr*>(&v6), sizeof v6, Where::InitialNamespace)
                    .empty());
    sockaddr unix{};
    unix.sa_family = AF_UNIX;
    EXPECT_TRUE(RefusalReason(&unix, sizeof unix, Where::InitialNamespace).empty());
    // No address at all is allowed: sendto and sendmsg on a connected socket pass none, and the
    // destination was already given to connect.
    EXPECT_TRUE(RefusalReason(nullptr, 0, Where::InitialNamespace).empty());
    EXPECT_EQ(CurrentNamespace(), Where::InitialNamespace);
}

TEST(NetGuardPolicy, NameLookupsStayOnThisMachine) {
    struct Case {
        const char* name;
        Lookup expected;
    };
    // Letter case and a closing dot make no difference, and a suffix counts only as a whole label:
    // camera.invalid is not found, while invalidcamera is an ordinary name and refused.
    const Case cases[] = {
        {"127.0.0.1", Lookup::Allow},
        {"192.0.2.7", Lookup::Allow},  // numeric: the connect is checked instead
        {"::1", Lookup::Allow},
        {"localhost", Lookup::Allow},
        {"LocalHost.", Lookup::Allow},
        {"cam.localhost", Lookup::Allow},
        {"camera.invalid", Lookup::NotFound},
        {"admin.CAM.Invalid.", Lookup::NotFound},
        {"invalidcamera", Lookup::Refuse},
        {"camera.example.com", Lookup::Refuse},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ClassifyLookup(c.name), c.expected);
    }
    addrinfo* found = nullptr;
    // These go through the real getaddrinfo, so they check that the guard is in force in this
    // program and not only that its rules are right.
    EXPECT_EQ(::getaddrinfo("camera.invalid", nullptr, nullptr, &found), EAI_NONAME);
    EXPECT_EQ(found, nullptr);
    ASSERT_EQ(::getaddrinfo("localhost", "80", nullptr, &found), 0);
    ::freeaddrinfo(found);
}

// The guarded calls abort before anything is sent (192.0.2.0/24 is a
// documentation range; the death test's child never gets past the check).
TEST(NetGuardDeathTest, AbortsATestThatReachesOut) {
    // The threadsafe style runs the test program afresh for each death test instead of going on in
    // a forked copy, which matters once other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const sockaddr_in outside = Address("192.0.2.1", 80);
    const auto* to = reinterpret_cast<const sockaddr*>(&outside);
    EXPECT_DEATH(
        {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            ::connect(fd, to, sizeof outside);
        },
        "pv_net_guard: connect to IPv4 192.0.2.1:80 refused");
    // A datagram socket can send without a connect, so sendto and sendmsg need checks of their
    // own.
    EXPECT_DEATH(
        {
            const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
            ::sendto(fd, "x", 1, 0, to, sizeof outside);
        },
        "pv_net_guard: sendto");
    const auto sendOneMessage = [to] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        char byte = 'x';
        iovec io{&byte, 1};
        msghdr m{};
        m.msg_name = const_cast<sockaddr*>(to);
        m.msg_namelen = sizeof(sockaddr_in);
        m.msg_iov = &io;
        m.msg_iovlen = 1;
        ::sendmsg(fd, &m, 0);
    };
    EXPECT_DEATH(sendOneMessage(), "pv_net_guard: sendmsg");
    const auto lookUp = [] {
        addrinfo* found = nullptr;
        ::getaddrinfo("camera.example.com", nullptr, nullptr, &found);
    };
    // The expected text is a regular expression, so the dot before lookup matches whatever single
    // character the message has there.
    EXPECT_DEATH(lookUp(),
                 "pv_net_guard: getaddrinfo to a name server .lookup of \"camera.example.com\".");
}

TEST(HttpServer, SendsCannedBytesAndRecordsRequests) {
    // Taken before the server exists and compared after the inner block has destroyed it, so a
    // socket left open by the server or a client shows as a higher count.
    const size_t fdsBefore = OpenDescriptorCount();
    {
        HttpServer server;
        const std::string reply =
            HttpText("HTTP/1.0 200 OK", {"Content-Type: text/plain", "Content-Length: 4"}, "body");
        EXPECT_EQ(reply,
                  "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\nbody");
        server.route("/page", HttpResponse{reply});
        HttpResponse chunked{reply};
        chunked.chunkSize = 5;
        chunked.chunkPause = 20ms;
        server.route("/chunked", chunked);
        HttpResponse early{reply};
        // Ten bytes end in the middle of the status line: the client gets HTTP/1.0 2 and then the
        // close.
        early.closeAfterBytes = 10;
        server.route("/early", early);

        struct Case {
            const char* request;
            std::string expected;
        };
        const Case cases[] = {
            {"GET /page HTTP/1.0\r\nUser-Agent: admin\r\n\r\n", reply},
            {"GET /chunked HTTP/1.0\r\n\r\n", reply},
            {"GET /early HTTP/1.0\r\n\r\n", reply.substr(0, 10)},
            {"GET /missing HTTP/1.0\r\n\r\n", "HTTP/1.0 404 Not Found\r\n\r\n"},
            {"POST /page HTTP/1.0\r\nContent-Length: 3\r\n\r\nabc", reply},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.request);
            RawClient client(server.port());
            ASSERT_TRUE(client.connected());
            client.send(c.request);
            EXPECT_EQ(client.readAll(), c.expected);
        }
        // An assertion and not an expectation, because requests[4] below would be out of range
        // with fewer than five recorded.
        ASSERT_TRUE(server.waitForRequests(5, 2s));
        const auto requests = server.requests();
        EXPECT_EQ(requests[0], cases[0].request);
        EXPECT_EQ(requests[4], cases[4].request) << "the body announced by Content-Length";
        EXPECT_EQ(server.connectionCount(), 5);
    }
    EXPECT_EQ(OpenDescriptorCount(), fdsBefore);
}

TEST(HttpServer, ChunksArriveApartAndAStallEndsWithTheServer) {
    HttpServer server;
    HttpResponse chunked{std::string(30, 'c')};
    chunked.chunkSize = 10;
    chunked.chunkPause = 100ms;
    server.route("/slow", chunked);
    HttpResponse stall{"HTTP/1.0 200 OK\r\n"};
    stall.holdOpen = true;
    server.route("/stall", stall);

    RawClient slow(server.port());
    slow.send("GET /slow HTTP/1.0\r\n\r\n");
    EXPECT_EQ(slow.readAll(), std::string(30, 'c'));
    // At least three and not exactly three, since TCP may split a 10-byte chunk over two reads;
    // the 100 ms pauses are there to keep chunks from merging.
    EXPECT_GE(slow.reads, 3) << "three chunks, each read on its own";

    RawClient stalled(server.port());
    stalled.send("GET /stall HTTP/1.0\r\n\r\n");
    EXPECT_EQ(stalled.readAll(300ms), "HTTP/1.0 200 OK\r\n") << "then nothing, connection open";
    const auto start = std::chrono::steady_clock::now();
    server.stop();
    // stop has to end the held connection itself, as the client does not close its side before it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    EXPECT_EQ(stalled.readAll(), "") << "closed by the stop";
}

TEST(UnansweringPeer, AConnectNeverCompletes) {
    const size_t fdsBefore = OpenDescriptorCount();
    {
        UnansweringPeer peer;
        // Non-blocking, so that connect returns at once with EINPROGRESS and the test can wait for
        // a limited time.
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        const sockaddr_in a = Address(UnansweringPeer::kHost, peer.port());
        const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(errno, EINPROGRESS);
        pollfd p{fd, POLLOUT, 0};
        // A refusal would wake poll as well as a success, so a timeout after 500 ms shows that
        // neither came.
        EXPECT_EQ(::poll(&p, 1, 500), 0) << "no answer";
        ::close(fd);
    }
    EXPECT_EQ(OpenDescriptorCount(), fdsBefore);
}

TEST(StreamCamera, KeepsNoThreadPerPastConnection) {
    StreamCameraOptions options;
    // All 30 connections below fall under the 1000 that are closed at once, so this text is never
    // sent and need not be a real picture.
    options.pictures = {"not a picture"};
    options.closeFirstConnections = 1000;  // each connection is closed at once
    StreamCamera camera(options);
    // One client at a time, each read to its end before the next connects. A camera that kept one
    // handler per connection would end with 30, far above the limit of 3.
    for (int i = 0; i < 30; ++i) {
        RawClient client(camera.port());
        ASSERT_TRUE(client.connected());
        EXPECT_EQ(client.readAll(), "");  // closed by the camera
    }
    // The last connections' threads may still be on their way out.
    EXPECT_LE(camera.handlerCount(), 3u);
}

}  // namespace
}  // namespace pv::testkit
