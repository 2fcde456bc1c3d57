/*
 * Writes a list of byte pieces back to back at a file offset with pwritev, which leaves the
 * descriptor's own position alone. A partial write is resumed where it stopped. The result is 0 or
 * an errno value, and a failure may come after some of the bytes are already in the file.
 */
#include "pv/base/write_at.h"

#include <limits.h>
#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

namespace pv::base {

int WriteAllAt(int fd, uint64_t offset, std::span<const std::span<const uint8_t>> pieces) {
    // A few pieces (a head, the data, a pad byte) need no allocation.
    constexpr std::size_t kFewPieces = 8;
    std::array<iovec, kFewPieces> few{};
    std::vector<iovec> many;
    if (pieces.size() > kFewPieces) {
        many.resize(pieces.size());
    }
    iovec* const vectors = many.empty() ? few.data() : many.data();
    std::size_t used = 0;
    for (const auto& piece : pieces) {
        // With empty pieces left out, a zero return from pwritev means no progress and can end the
        // loop.
        if (!piece.empty()) {
            vectors[used++] = {const_cast<uint8_t*>(piece.data()), piece.size()};
        }
    }
    std::size_t first = 0;
    while (first < used) {
        const int count = static_cast<int>(std::min<std::size_t>(used - first, IOV_MAX));
        const ssize_t n = ::pwritev(fd, vectors + first, count, static_cast<off_t>(offset));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (n == 0) {
            return ENOSPC;
        }
        offset += static_cast<uint64_t>(n);
        std::size_t done = static_cast<std::size_t>(n);
        // With lengths 4 and 6 and 7 bytes written, the first piece is passed and the second keeps
        // its last 3 bytes.
        while (first < used && done >= vectors[first].iov_len) {
            done -= vectors[first].iov_len;
            ++first;
        }
        if (done > 0) {
            vectors[first].iov_base = static_cast<uint8_t*>(vectors[first].iov_base) + done;
            vectors[first].iov_len -= done;
        }
    }
    return 0;
}

int WriteAllAt(int fd, uint64_t offset, std::initializer_list<std::span<const uint8_t>> pieces) {
    return WriteAllAt(fd, offset, std::span(pieces.begin(), pieces.size()));
}

}  // namespace pv::base
