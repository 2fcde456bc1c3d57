// A loopback camera of family 0 on 127.0.0.1: the TCP session of the camera
// port. It greets with the code given; with "0301" it sends a challenge
// table and checks the scrambled credentials against its account, accepting
// with "0200" or refusing with "0301" again. Then it answers "0110" with a
// 32-bit little-endian length and a picture (from its list, in turn), "0111"
// with its trigger states (bytes 8 and 9 of the answer), "0002" by switching
// a trigger and answering "0210" (or the reply given), and "1111" by noting
// the session's end. Faults on demand: a length of its own, a stall inside a
// picture or before its length. Every code received is recorded.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loopback_listener.h"

namespace pv::testkit {

struct ProprietaryCameraOptions {
    std::vector<std::string> pictures;  // JPEG files' bytes, sent in turn
    std::string greeting = "0200";      // the first code; "0301" asks for the login
    std::string userName = "admin";
    std::string password = "pass";
    // Answers "0110" with this length (and as many bytes) instead of the
    // picture's own.
    std::optional<uint32_t> announcedLength;
    // The picture numbered stallInPicture (per connection) is sent only
    // half, then the camera stalls; stallBeforePicture gets no answer at all.
    std::optional<int> stallInPicture;
    std::optional<int> stallBeforePicture;
    std::array<int8_t, 2> triggers{0, 0};
    std::string setTriggerReply = "0210";
    std::size_t triggerAnswerSize = 70;
};

class ProprietaryCamera {
public:
    explicit ProprietaryCamera(ProprietaryCameraOptions options);
    ~ProprietaryCamera();
    ProprietaryCamera(const ProprietaryCamera&) = delete;
    ProprietaryCamera& operator=(const ProprietaryCamera&) = delete;

    static constexpr const char* kHost = "127.0.0.1";
    uint16_t port() const { return listener_.port(); }

    int connectionCount() const { return connections_; }
    // The codes received, in order, over all connections.
    std::vector<std::string> codes() const;
    int logins() const;         // credentials accepted
    int refusedLogins() const;  // credentials refused
    int picturesSent() const;
    std::array<int8_t, 2> triggers() const;
    // Waits until `condition` holds (checked whenever the camera's state
    // changes) or the timeout passes.
    bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) const;

    void stop();

private:
    void acceptLoop();
    void serve(int fd);
    bool login(int fd);
    bool readExact(int fd, char* into, std::size_t size);
    bool sendAll(int fd, const std::string& bytes);
    void hold(int fd);
    void note(const std::function<void()>& change);

    ProprietaryCameraOptions options_;
    LoopbackListener listener_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> codes_;
    int logins_ = 0;
    int refused_ = 0;
    int sent_ = 0;
    int next_ = 0;
    std::list<std::thread> handlers_;
    std::thread acceptor_;
};

}  // namespace pv::testkit
