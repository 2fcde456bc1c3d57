// SipHash-2-4: a keyed 64-bit pseudo-random function, used to derive the
// key stream and the check value of protected values.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pv::ini {

using SipKey = std::array<std::uint64_t, 2>;

std::uint64_t SipHash24(const SipKey& key, std::string_view data);

}  // namespace pv::ini
