// Start codes of the MPEG-4 visual syntax: the prefix 00 00 01 followed by
// one code byte. The one search for them that the splitter, the ring scan and
// the stream reader share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace pv::codec {

// Offset of the first start-code prefix (00 00 01) at or after `from` whose
// three bytes lie inside `data`; data.size() when there is none.
std::size_t FindStartCode(std::span<const uint8_t> data, std::size_t from);

}  // namespace pv::codec
