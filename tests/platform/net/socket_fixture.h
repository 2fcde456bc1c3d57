// Shared fixture of the socket client tests: every test must give back every
// descriptor it opened (its peers included), counted before and after.
#pragma once

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>

#include "fd_count.h"
#include "waits.h"

namespace pv::net::test {

class SocketTest : public ::testing::Test {
protected:
    void SetUp() override { fdsBefore_ = testkit::OpenDescriptorCount(); }
    void TearDown() override {
        EXPECT_EQ(testkit::OpenDescriptorCount(), fdsBefore_) << "a descriptor was leaked";
    }

private:
    size_t fdsBefore_ = 0;
};

inline sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

using Clock = std::chrono::steady_clock;

inline long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

inline long long MillisecondsIn(std::chrono::milliseconds span) {
    return span.count();
}

// The wait (in seconds) of a call for data the peer sends.
constexpr int kDataWaitSeconds = static_cast<int>(testkit::kPatience.count());

// A wait (in seconds) that a call ending "at once" must stay far below: twice
// the kit's patience, so that "at once" may take up to kPatience on a loaded
// machine and a call that runs into this wait still fails the test.
constexpr int kLongWaitSeconds = 2 * static_cast<int>(testkit::kPatience.count());

}  // namespace pv::net::test
