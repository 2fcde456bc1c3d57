#include "viewer/cameras/cookie_id.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace pv::viewer {

namespace {

// A uniform value below `bound` from the kernel's random source (rejection
// sampling keeps it free of modulo bias).
std::uint32_t SecureBelow(std::uint32_t bound) {
    const std::uint32_t limit = UINT32_MAX - (UINT32_MAX % bound);
    for (;;) {
        std::uint32_t value = 0;
        const ssize_t got = getrandom(&value, sizeof value, 0);
        if (got != static_cast<ssize_t>(sizeof value)) {
            if (got < 0 && errno == EINTR) {
                continue;
            }
            throw std::runtime_error("the system's random source failed");
        }
        if (value < limit) {
            return value % bound;
        }
    }
}

}  // namespace

std::string CookieID() {
    std::string cookie;
    cookie.reserve(15);
    cookie.push_back(static_cast<char>('1' + SecureBelow(9)));
    while (cookie.size() < 15) {
        cookie.push_back(static_cast<char>('0' + SecureBelow(10)));
    }
    return cookie;
}

}  // namespace pv::viewer
