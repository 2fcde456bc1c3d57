/*
 * Cuts one line per call out of a byte block, searching for the CR only among the bytes that fit
 * the buffer, so a longer line comes out in pieces over several calls.
 */
#include "memory_lines.h"

#include <algorithm>
#include <cstring>

namespace pv::mail::detail {

int ReadTextLine(std::span<const char> data, int64_t& position, std::span<char> buffer) {
    if (buffer.empty()) {
        return -1;
    }
    const size_t start = static_cast<size_t>(position);
    const size_t available = start < data.size() ? data.size() - start : 0;
    size_t take = std::min(available, buffer.size() - 1);
    const char* from = data.data() + start;
    const void* cr = take > 0 ? std::memchr(from, '\r', take) : nullptr;
    if (cr != nullptr) {
        size_t end = static_cast<size_t>(static_cast<const char*>(cr) - from) + 1;
        // With "ab\r\n" and a 4-byte buffer only "ab\r" fits, so the LF starts the next read.
        if (end < take && from[end] == '\n') {
            ++end;
        }
        take = end;
    }
    if (take > 0) {
        std::memcpy(buffer.data(), from, take);
    }
    buffer[take] = '\0';
    position += static_cast<int64_t>(take);
    return static_cast<int>(take);
}

}  // namespace pv::mail::detail
