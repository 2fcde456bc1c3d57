// The line reading that the memory and the mapped-file sources share: up to
// buffer.size() - 1 bytes from the position; a CR among them ends the line
// after it (and after an LF right behind it), the rest stays unread.
#pragma once

#include <cstdint>
#include <span>

namespace pv::mail::detail {

// The length delivered (0 at the end of the data); advances position.
int ReadTextLine(std::span<const char> data, int64_t& position, std::span<char> buffer);

}  // namespace pv::mail::detail
