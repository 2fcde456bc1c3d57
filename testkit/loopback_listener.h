#pragma once

// A listening TCP socket on 127.0.0.1 with a stop signal next to it: the
// accept and connection plumbing the in-process loopback servers share.
// Every wait it offers returns early once wake() was called, so a server can
// stop its acceptor and all stalled connections with one call.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace pv::testkit {

// A socket of `type` (SOCK_STREAM or SOCK_DGRAM) bound to address:port
// (0 picks a free port; the address a loopback one of 127.0.0.0/8, in host
// byte order), a stream socket also listening with `backlog`; the port it got
// is stored in boundPort. -1, with nothing left open, when a step failed or
// the address is no loopback address.
int OpenLoopbackSocket(int type, uint16_t port, int backlog, uint16_t& boundPort,
                       uint32_t address = 0x7F000001);

class LoopbackListener {
public:
    // Listens on address:port (0 picks a free port; the address a dotted
    // loopback address, by default 127.0.0.1); throws std::runtime_error
    // "<owner>: cannot listen on <address>:<port>" on failure.
    // With `netns` (a namespace of a NetnsPair) it listens inside that
    // namespace, on any of its addresses.
    explicit LoopbackListener(std::string_view owner, uint16_t port = 0,
                              std::string_view address = "127.0.0.1",
                              const std::string& netns = {});
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    uint16_t port() const { return port_; }

    // Makes every present and future wait return at once.
    void wake();

    // Waits for the next connection; the accepted descriptor, or -1 when woken
    // or when accepting failed.
    int acceptNext() const;

    // True when fd became readable within timeout (negative: no limit) and
    // wake() was not called.
    bool waitReadable(int fd, std::chrono::milliseconds timeout) const;

    // Sleeps for duration; false when woken (at once when already woken).
    bool pause(std::chrono::milliseconds duration) const;

private:
    int listenFd_ = -1;
    int wakeFd_ = -1;  // eventfd: readable once wake() was called
    uint16_t port_ = 0;
};

}  // namespace pv::testkit
