// Synchronisation: finds a complete sequence header at the start of the
// caller's data by trying successive byte offsets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codec/stream_reader.h"

namespace pv::codec {

// Bytes of the caller's data the search looks at, at most.
inline constexpr size_t kSequenceSearchWindow = 1024;

struct SequenceSearchResult {
    Result status = kStartCodeNotFound;  // kDone when found
    size_t headerStart = 0;              // byte offset of the header in the data
    size_t headerBytes = 0;              // bytes from the header's start to its end
    // Where the search ended: the found header, a header cut short by the
    // window, or the window's end. No header starts before it.
    size_t searched = 0;
};

// Tries offsets 0, 1, 2, ... of the first min(1024, data.size()) bytes: the
// reader reads the sequence header from each offset with a window that ends
// at that limit, never past the data. A header read completely with a
// complete record is found; a header cut short by the window ends the search.
SequenceSearchResult FindSequenceHeader(StreamReader& reader, std::span<const uint8_t> data);

}  // namespace pv::codec
