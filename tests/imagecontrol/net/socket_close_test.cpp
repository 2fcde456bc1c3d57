// CloseConnection from another thread ends a call blocked in the same
// socket at once; the worker's next operation finds no socket, and the
// descriptor is released once the worker has let go of it.
#include <fcntl.h>

#include <cerrno>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "http_server.h"
#include "imagecontrol/net/socket_client.h"
#include "socket_fixture.h"
#include "udp_peer.h"
#include "unanswering_peer.h"

namespace pv::net::test {
namespace {

using namespace std::chrono_literals;

// A bound well above the wake-up time, so the check holds on a loaded
// machine: a close that did not wake the call would leave it blocked for the
// socket's 30 s receive time-out (or the call's own 10 s wait).
constexpr long long kWakeBoundMs = 900;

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
             return c.Receive(b, 64, 10);
         },
         -1},
        {"ReceiveFrom",
         [](SocketClient& c, testkit::HttpServer&, testkit::UdpPeer& p) {
             ASSERT_EQ(c.CreateUDPSocket(0, p.port(), testkit::UdpPeer::kHost, ""), kSocketOk);
         },
         [](SocketClient& c) {
             std::vector<char> b(64);
             int length = 64;
             return c.ReceiveFrom(b, length, 10);
         },
         kReceiveFailed},
        {"ReceiveLine", ConnectToStall,
         [](SocketClient& c) {
             std::vector<char> b(64);
             return c.ReceiveLine(b, 10);
         },
         0},
        {"ReceiveFull", ConnectToStall,
         [](SocketClient& c) {
             std::vector<char> b(64);
             return c.ReceiveFull(b, 64, 10);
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
        std::promise<void> entered;
        Clock::time_point returnedAt;
        int result = 12345;
        std::thread worker([&] {
            entered.set_value();
            result = k.call(c);
            returnedAt = Clock::now();
        });
        entered.get_future().wait();
        std::this_thread::sleep_for(200ms);  // let the call block
        const auto closedAt = Clock::now();
        EXPECT_EQ(c.CloseConnection(), kSocketOk);
        worker.join();
        EXPECT_LT(
            std::chrono::duration_cast<std::chrono::milliseconds>(returnedAt - closedAt).count(),
            kWakeBoundMs);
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
    std::thread worker([&] {
        result = c.Connect(silent.port(), testkit::UnansweringPeer::kHost, 10);
        returnedAt = Clock::now();
    });
    std::this_thread::sleep_for(300ms);
    const auto closedAt = Clock::now();
    c.CloseConnection();
    worker.join();
    EXPECT_NE(result, kSocketOk);
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(returnedAt - closedAt).count(),
              kWakeBoundMs);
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
    ASSERT_TRUE(server.waitForRequests(1, 3s));  // the server's side is open too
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
