#include "pv/common/cookie_id.h"

#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace pv::common {

// Rejection sampling keeps the value free of modulo bias.
std::uint32_t SecureRandomBelow(std::uint32_t bound) {
    if (bound == 0) {
        throw std::invalid_argument("a random bound of 0");
    }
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

std::string CookieID() {
    std::string cookie;
    cookie.reserve(15);
    cookie.push_back(static_cast<char>('1' + SecureRandomBelow(9)));
    while (cookie.size() < 15) {
        cookie.push_back(static_cast<char>('0' + SecureRandomBelow(10)));
    }
    return cookie;
}

std::string JoinCookieNumbers(const std::array<std::uint32_t, 4>& numbers) {
    std::string cookie;
    for (const std::uint32_t number : numbers) {
        cookie += std::to_string(number);
    }
    return cookie.substr(0, 16);
}

std::string FourNumberCookie() {
    // A fraction in [0, 1) times 10000, rounded: of 20000 equal steps, the
    // first rounds to 0, the last to 10000, every other pair to one number.
    std::array<std::uint32_t, 4> numbers{};
    for (std::uint32_t& number : numbers) {
        number = (SecureRandomBelow(20000) + 1) / 2;
    }
    return JoinCookieNumbers(numbers);
}

}  // namespace pv::common
