// CloseConnection from another thread ends a call blocked in the same
// socket at once; the worker's next operation finds no socket, and the
// descriptor is released once the worker has let go of it.
#include <fcntl.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "http_server.h"
#include "pv/net/socket_client.h"
#include "socket_fixture.h"
#include "udp_peer.h"
#include "unanswering_peer.h"
#include "waits.h"

namespace pv::net::test {
namespace {

using namespace std::chrono_literals;

// The calls wait a minute of their own; a close that did not wake the call
// would leave it blocked for that or for the socket's 30 s receive time-out.
// A bound of half the shorter one holds on any loaded machine.
constexpr int kCallWaitSeconds = 60;
constexpr auto kWakeBound = 15s;

struct BlockedCall {
    const char* what;
    // Opens the connection the call will block on.
    std::function<void(SocketClient&, testkit::HttpServer&, testkit::UdpPeer&)> open;
    // The blocking call; returns its result.
    std::function<int(SocketClient&)> call;
    int expected;
};

void ConnectToStall(SocketClient& c, testkit::HttpServer& server, testkit::UdpPeer&) {
    ASSERT_EQ(c.Connect(server.port(), testkit::HttpServer::kHost, 3), kSocketOk);
    const char request[] = "GET /stall HTTP/1.0\r\n\r\n";
    ASSERT_GT(c.Send(request, 0), 0);
}

TEST_F(SocketTest, CloseConnectionFromAnotherThreadWakesABlockedCall) {
    testkit::HttpServer server;
    testkit::HttpResponse stall;
    stall.holdOpen = true;
    server.route("/stall", stall);
    testkit::UdpPeer peer;

    const BlockedCall calls[] = {
        {"Receive without a wait (blocked in recv)", ConnectToStall,
         [](SocketClient& c) {
             std::vector<char> b(64);
             return c.Receive(b, 64, 0);
         },
         -1},
        {"Receive with a wait", ConnectToStall,
         [](SocketClient& c) {
             std::vector<char> b(64);
             return c.Receive(b, 64, kCallWaitSeconds);
         },
         -1},
        {"ReceiveFrom",
         [](SocketClient& c, testkit::HttpServer&, testkit::UdpPeer& p) {
             ASSERT_EQ(c.CreateUDPSocket(0, p.port(), testkit::UdpPeer::kHost, ""), kSocketOk);
         },
         [](SocketClient& c) {
             std::vector<char> b(64);
             int length = 64;
             return c.ReceiveFrom(b, length, kCallWaitSeconds);
         },
         kReceiveFailed},
        {"ReceiveLine", ConnectToStall,
         [](SocketClient& c) {
             std::vector<char> b(64);
             return c.ReceiveLine(b, kCallWaitSeconds);
         },
         0},
        {"ReceiveFull", ConnectToStall,
         [](SocketClient& c) {
             std::vector<char> b(64);
             return c.ReceiveFull(b, 64, kCallWaitSeconds);
         },
         0},
    };

    for (const BlockedCall& k : calls) {
        SCOPED_TRACE(k.what);
        SocketClient c;
        k.open(c, server, peer);
        if (HasFatalFailure()) {
            return;
        }
        std::promise<pid_t> entered;
        Clock::time_point returnedAt;
        std::atomic<bool> returned{false};
        int result = 12345;
        std::thread worker([&] {
            entered.set_value(testkit::ThisThreadId());
            result = k.call(c);
            returnedAt = Clock::now();
            returned = true;
        });
        EXPECT_TRUE(testkit::WaitUntilBlocked(entered.get_future().get(), testkit::kPatience, [&] {
            return returned.load();
        })) << "the call did not block";
        const auto closedAt = Clock::now();
        EXPECT_EQ(c.CloseConnection(), kSocketOk);
        worker.join();
        EXPECT_LT(returnedAt - closedAt, kWakeBound);
        EXPECT_EQ(result, k.expected);

        // The worker's next operation finds no socket.
        int length = 1;
        EXPECT_EQ(c.SendTo("x", length), kNoSocket);
        std::vector<char> b(8);
        EXPECT_EQ(c.Receive(b, 8, 0), -1);
        EXPECT_EQ(c.GetSocketHandle(), kInvalidSocket);
    }
}

TEST_F(SocketTest, CloseConnectionEndsAConnectWait) {
    testkit::UnansweringPeer silent;
    SocketClient c;
    int result = 0;
    Clock::time_point returnedAt;
    std::atomic<bool> returned{false};
    std::promise<pid_t> entered;
    std::thread worker([&] {
        entered.set_value(testkit::ThisThreadId());
        result = c.Connect(silent.port(), testkit::UnansweringPeer::kHost, kCallWaitSeconds);
        returnedAt = Clock::now();
        returned = true;
    });
    EXPECT_TRUE(testkit::WaitUntilBlocked(entered.get_future().get(), testkit::kPatience, [&] {
        return returned.load();
    })) << "the connect did not block";
    const auto closedAt = Clock::now();
    c.CloseConnection();
    worker.join();
    EXPECT_NE(result, kSocketOk);
    EXPECT_LT(returnedAt - closedAt, kWakeBound);
    EXPECT_EQ(c.GetSocketHandle(), kInvalidSocket);
}

TEST_F(SocketTest, ALeasedDescriptorOutlivesTheClose) {
    testkit::HttpServer server;
    testkit::HttpResponse stall;
    stall.holdOpen = true;
    server.route("/stall", stall);
    SocketClient c;
    ASSERT_EQ(c.Connect(server.port(), testkit::HttpServer::kHost, 3), kSocketOk);
    const char request[] = "GET /stall HTTP/1.0\r\n\r\n";
    ASSERT_GT(c.Send(request, 0), 0);
    ASSERT_TRUE(server.waitForRequests(1, testkit::kPatience));  // the server's side is open too
    int fd = kInvalidSocket;
    {
        const SocketLease lease = c.LeaseSocket();
        ASSERT_TRUE(lease);
        fd = lease.fd();
        EXPECT_EQ(c.CloseConnection(), kSocketOk);
        // Shut down but not closed: the number cannot be given to another socket.
        EXPECT_NE(::fcntl(fd, F_GETFD), -1);
        char byte;
        EXPECT_EQ(::recv(fd, &byte, 1, 0), 0);
    }
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the last holder closed it";
    EXPECT_EQ(errno, EBADF);
}

}  // namespace
}  // namespace pv::net::test
