#include "pv/base/unique_fd.h"

#include <unistd.h>

namespace pv::base {

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        reset(other.release());
    }
    return *this;
}

bool UniqueFd::Close() {
    if (fd_ < 0) {
        return true;
    }
    // The descriptor is gone after close whatever it returns (also on EINTR
    // on Linux), so it is never closed twice.
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
}

void UniqueFd::reset(int fd) {
    Close();
    fd_ = fd;
}

}  // namespace pv::base
