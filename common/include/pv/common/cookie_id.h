// Login cookies of the cameras' web logins, drawn from the system's secure
// random source so that no other client can guess one and two starts never
// share one. One random source serves both forms.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace pv::common {

// A uniform value in [0, bound) from the kernel's random source; bound > 0.
// Throws std::runtime_error when the source fails.
std::uint32_t SecureRandomBelow(std::uint32_t bound);

// The viewer's cookie of an MPEG-4 camera's web login: 15 decimal digits,
// the first 1 to 9.
std::string CookieID();

// The wizard's login cookie: four numbers of 0 to 10000 (each a uniform
// fraction times 10000, rounded), their decimal texts joined and cut to the
// first 16 characters.
std::string FourNumberCookie();
// The joining step alone, for given numbers.
std::string JoinCookieNumbers(const std::array<std::uint32_t, 4>& numbers);

}  // namespace pv::common
