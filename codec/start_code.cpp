#include "codec/start_code.h"

#include <cstring>

namespace pv::codec {

std::size_t FindStartCode(std::span<const uint8_t> data, std::size_t from) {
    const std::size_t size = data.size();
    const uint8_t* base = data.data();
    std::size_t i = from;
    while (i + 2 < size) {
        // A prefix ends in a 1 byte, which is rare in coded data: look for the
        // next one with memchr, then check the two zeros before it.
        const auto* one = static_cast<const uint8_t*>(std::memchr(base + i + 2, 1, size - i - 2));
        if (one == nullptr) {
            break;
        }
        const auto at = static_cast<std::size_t>(one - base) - 2;
        if (base[at] == 0 && base[at + 1] == 0) {
            return at;
        }
        i = at + 1;
    }
    return size;
}

}  // namespace pv::codec
