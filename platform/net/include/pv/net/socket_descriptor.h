// A socket descriptor shared between the socket client and the threads that
// are using it at the moment. Closing the connection from another thread only
// drops the client's reference (after a shutdown that wakes blocked calls);
// the descriptor number is released by whoever lets go of it last, so it can
// never be handed to a new socket while a call still works on it.
#pragma once

#include <memory>

#include "pv/base/unique_fd.h"

namespace pv::net {

inline constexpr int kInvalidSocket = -1;

class SocketDescriptor {
public:
    explicit SocketDescriptor(int fd) : fd_(fd) {}

    int fd() const { return fd_.get(); }
    // Hands the number over to the caller, who closes it; the destructor then
    // does nothing.
    int release() { return fd_.release(); }

private:
    base::UniqueFd fd_;
};

// Keeps a descriptor open while a thread uses it. An empty lease stands for
// "no socket" and gives kInvalidSocket.
class SocketLease {
public:
    SocketLease() = default;
    explicit SocketLease(std::shared_ptr<SocketDescriptor> d) : d_(std::move(d)) {}

    int fd() const { return d_ ? d_->fd() : kInvalidSocket; }
    bool valid() const { return d_ != nullptr; }
    explicit operator bool() const { return valid(); }
    const std::shared_ptr<SocketDescriptor>& descriptor() const { return d_; }

private:
    std::shared_ptr<SocketDescriptor> d_;
};

}  // namespace pv::net
