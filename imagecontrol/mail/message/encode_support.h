// The steps both encoders share: opening the destination and the body,
// writing texts whole, copying a source in blocks, and closing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "imagecontrol/mail/byte_source.h"

namespace pv::mail::detail {

// Opens the destination (append or from empty), then the body for reading.
// 0, or 81 with nothing left open.
int OpenForEncoding(ByteSource& body, ByteSource& destination, bool append);

// True when the whole text went into the destination.
bool WriteWhole(ByteSource& destination, std::string_view text);

// Copies the rest of `from` in blocks of `block` bytes; 0, or 83 for a short
// write.
int CopyInBlocks(ByteSource& from, ByteSource& destination, size_t block);

// The length of a source: opened for reading, measured, closed. -1 when it
// cannot be opened.
int64_t MeasureSource(ByteSource& source);

// A text usable inside a double-quoted header parameter: control characters
// and double quotes become '_', so a name can never end the header line.
std::string QuotedParameterSafe(std::string_view text);

}  // namespace pv::mail::detail
