// A peer on 127.0.0.1 for the fuzz targets of the suite's network clients:
// the client under test connects to it as to a camera or a server, and each
// connection gets the next of the input's replies written whole, then the
// peer's side of the connection closed for writing; what the client sends is
// read and dropped. A connection made when no reply is left is closed at
// once, and `exhausted` runs, so that a client that reconnects by itself can
// be told to end.
//
// The client code runs unchanged on a real socket: every wait it makes ends
// with the end of the peer's bytes, so no time-out is ever waited out, and
// its fixed pauses pass at once (quick_sleeps.h).
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "quick_sleeps.h"

namespace pv::fuzzing {

// A socket of `type` bound to 127.0.0.1 and a free port (a stream socket also
// listening), and that port; the harness cannot run without one.
inline int OpenLoopbackSocket(int type, uint16_t* port) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        (type == SOCK_STREAM && ::listen(fd, 16) != 0) ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::abort();
    }
    *port = ntohs(address.sin_port);
    return fd;
}

class ReplyPeer {
public:
    ReplyPeer() {
        listener_ = OpenLoopbackSocket(SOCK_STREAM, &port_);
        if (::fcntl(listener_, F_SETFL, O_NONBLOCK) != 0 ||
            ::pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) {
            std::abort();  // the harness cannot run without its peer
        }
        server_ = std::thread([this] { Loop(); });
    }
    ~ReplyPeer() {
        {
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        changed_.notify_all();
        server_.join();
        ::close(listener_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    ReplyPeer(const ReplyPeer&) = delete;
    ReplyPeer& operator=(const ReplyPeer&) = delete;

    uint16_t port() const { return port_; }

    // Runs `client` while the peer serves `replies`, one per connection.
    void Serve(const std::vector<std::string_view>& replies, const std::function<void()>& client,
               const std::function<void()>& exhausted = {}) {
        {
            std::lock_guard lock(mutex_);
            job_ = Job{&replies, &exhausted};
            served_ = false;
        }
        changed_.notify_all();
        QuickSleepsOnThisThread();
        client();
        (void)!::write(wake_[1], "x", 1);
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return served_; });
        }
        char drained[16];
        while (::read(wake_[0], drained, sizeof drained) > 0) {
        }
        // A connection the client gave up before it was served must not
        // take the next input's first reply.
        for (int stale; (stale = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            ::close(stale);
        }
    }

private:
    // 0: the listener or the connection is ready; 1: woken; -1: error.
    int WaitFor(int fd, short events) const {
        pollfd fds[2] = {{fd, events, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            return -1;
        }
        return (fds[1].revents & POLLIN) != 0 ? 1 : 0;
    }

    void ServeConnections(const std::vector<std::string_view>& replies,
                          const std::function<void()>& exhausted) {
        std::size_t next = 0;
        for (;;) {
            if (WaitFor(listener_, POLLIN) != 0) {
                return;
            }
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                    continue;
                }
                return;
            }
            if (next >= replies.size()) {
                ::close(connection);
                if (exhausted) {
                    exhausted();
                }
                continue;
            }
            const bool woken = Answer(connection, replies[next++]);
            ::close(connection);
            if (woken) {
                return;
            }
        }
    }

    // Writes the reply, closes the writing side and reads what the client
    // sends until it closes; true when the peer was woken meanwhile.
    bool Answer(int connection, std::string_view reply) {
        ::fcntl(connection, F_SETFL, O_NONBLOCK);
        char scratch[4096];
        while (!reply.empty()) {
            const int ready = WaitFor(connection, POLLIN | POLLOUT);
            if (ready != 0) {
                return ready == 1;
            }
            // Reading keeps a client that sends while it reads from blocking.
            if (!Drop(connection, scratch, sizeof scratch)) {
                return false;
            }
            const ssize_t sent = ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                return false;
            }
            if (sent > 0) {
                reply.remove_prefix(static_cast<std::size_t>(sent));
            }
        }
        ::shutdown(connection, SHUT_WR);
        for (;;) {
            const int ready = WaitFor(connection, POLLIN);
            if (ready != 0) {
                return ready == 1;
            }
            if (!Drop(connection, scratch, sizeof scratch)) {
                return false;
            }
        }
    }

    // Reads and drops what has arrived; false once the client closed.
    static bool Drop(int connection, char* scratch, std::size_t size) {
        const ssize_t got = ::recv(connection, scratch, size, 0);
        return got > 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR));
    }

    // The server thread: serves each input's job until the client is done.
    void Loop() {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [this] { return quit_ || job_.replies != nullptr; });
                if (quit_) {
                    return;
                }
                job = job_;
            }
            ServeConnections(*job.replies, *job.exhausted);
            {
                std::lock_guard lock(mutex_);
                job_ = Job{};
                served_ = true;
            }
            changed_.notify_all();
        }
    }

    struct Job {
        const std::vector<std::string_view>* replies = nullptr;
        const std::function<void()>* exhausted = nullptr;
    };

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
    Job job_;
    bool served_ = true;
    bool quit_ = false;
    std::thread server_;
};

// Splits fuzz input into replies: each reply is preceded by its length in
// two bytes (big-endian); a last length that passes the end takes the rest.
inline std::vector<std::string_view> SplitReplies(std::string_view bytes, std::size_t most) {
    std::vector<std::string_view> out;
    while (bytes.size() >= 2 && out.size() < most) {
        const std::size_t length = (static_cast<std::size_t>(static_cast<uint8_t>(bytes[0])) << 8) |
                                   static_cast<uint8_t>(bytes[1]);
        bytes.remove_prefix(2);
        out.push_back(bytes.substr(0, length));
        bytes.remove_prefix(std::min(length, bytes.size()));
    }
    return out;
}

}  // namespace pv::fuzzing
