// Writes whole runs of bytes at a position of a file: every piece, one after
// the other, retrying short writes and interrupted calls, so that a caller
// learns only "all written" or the error that stopped it.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

namespace pv::base {

// Writes the pieces one after the other at `offset` of `fd`; 0 when all were
// written, else the error number (ENOSPC when the file took no more bytes).
// Bytes written before an error stay in the file.
int WriteAllAt(int fd, uint64_t offset, std::span<const std::span<const uint8_t>> pieces);
int WriteAllAt(int fd, uint64_t offset, std::initializer_list<std::span<const uint8_t>> pieces);

}  // namespace pv::base
