/*
 * Closes the descriptor it owns on destruction, unless release() has handed it to the caller.
 */
#include "imagecontrol/net/socket_descriptor.h"

#include <unistd.h>

namespace pv::net {

SocketDescriptor::~SocketDescriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

int SocketDescriptor::release() {
    const int fd = fd_;
    fd_ = kInvalidSocket;
    return fd;
}

}  // namespace pv::net
