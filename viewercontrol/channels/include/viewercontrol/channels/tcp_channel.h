// One TCP channel of the control (the control channel or the stream
// channel) to the camera. The receive thread opens, reads and closes it;
// every wait also ends when the session's wake signal is set. Another
// thread may only shut it down.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>

#include "viewercontrol/channels/wake_signal.h"
#include "viewercontrol/protocol/command_words.h"

namespace pv::viewercontrol {

// The step of an opening that failed.
enum class OpenStep {
    kOk,
    kCreateFailed,
    kReuseAddressFailed,
    kKeepAliveFailed,
    kConnectFailed,
    kSendFailed,
};

enum class WaitResult { kReadable, kTimeout, kError };

class TcpChannel {
public:
    explicit TcpChannel(const WakeSignal& wake) : wake_(wake) {}
    ~TcpChannel() { Close(); }
    TcpChannel(const TcpChannel&) = delete;
    TcpChannel& operator=(const TcpChannel&) = delete;

    // Makes a socket (SO_REUSEADDR, and SO_KEEPALIVE when asked) and
    // connects it to the dotted IPv4 address within `timeout`. An address
    // that is not a camera's (empty, not dotted, 0.0.0.0) fails the connect
    // without trying. A socket left open from before is closed first.
    OpenStep Connect(std::string_view address, uint16_t port, bool keepAliveOption,
                     std::chrono::milliseconds timeout);
    // The opening word: waits up to `wait` for the camera to write first, in
    // which case the word is not sent; otherwise sends it whole.
    OpenStep SendFirstWord(const CommandWord& word, std::chrono::milliseconds wait);
    // A later word, sent only when it goes out whole at once.
    bool SendWord(const CommandWord& word);

    // Readable (data, the peer's close or an error to take), the time-out,
    // or an error: no socket, or the wake signal.
    WaitResult WaitReadable(std::chrono::milliseconds timeout) const;
    // Bytes received, 0 when the peer closed, -1 on an error.
    long Receive(std::span<uint8_t> buffer);

    void Close();
    // Any thread: shuts the socket down, which ends a receive on it.
    void Shutdown();
    bool IsOpen() const { return fd_.load() >= 0; }

private:
    const WakeSignal& wake_;
    std::mutex mutex_;  // a replaced descriptor is never shut down by another thread
    std::atomic<int> fd_{-1};
};

}  // namespace pv::viewercontrol
