// The datagrams of the LAN protocols as bytes. A camera's reply may be
// shorter than its layout, longer than expected or missing the terminator of
// a text: replies are read through the bounded base::ByteView (a field beyond
// the end reads as zero, a text stops at its NUL, its field's end or the
// datagram's end), and requests sized for their layout are filled through
// the bounded base::Put* writers (a field that would pass the end is not
// written).
#pragma once

#include <cstdint>
#include <vector>

#include "pv/base/byte_reader.h"
#include "pv/base/byte_writer.h"

namespace pv::discovery {

using Bytes = std::vector<uint8_t>;

}  // namespace pv::discovery
