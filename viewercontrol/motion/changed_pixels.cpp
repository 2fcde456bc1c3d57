#include "viewercontrol/motion/changed_pixels.h"

#include <bit>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pv::viewercontrol {

int CountChangedPixelsPortable(const uint8_t* current, const uint8_t* reference, std::size_t pixels,
                               int threshold) {
    int changed = 0;
    for (std::size_t i = 0; i < pixels * 3; i += 3) {
        const bool any = std::abs(current[i] - reference[i]) > threshold ||
                         std::abs(current[i + 1] - reference[i + 1]) > threshold ||
                         std::abs(current[i + 2] - reference[i + 2]) > threshold;
        changed += any ? 1 : 0;
    }
    return changed;
}

#if defined(__SSE2__)

namespace {

// One bit per byte of a 16-byte block: set where the bytes differ by more
// than the limit.
inline uint32_t ChangedBytes(__m128i a, __m128i b, __m128i limit) {
    const __m128i difference = _mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a));
    const __m128i over = _mm_subs_epu8(difference, limit);
    return ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(over, _mm_setzero_si128()))) &
           0xFFFFu;
}

// A pixel's first byte bit set where any of its three byte bits is; pixels
// start at every third bit.
inline int PixelsOf(uint64_t byteBits) {
    constexpr uint64_t kPixelStarts = 0x9249249249249249ull;  // bits 0, 3, 6, ... 63
    return std::popcount((byteBits | byteBits >> 1 | byteBits >> 2) & kPixelStarts);
}

inline int CountChangedSse2(const uint8_t* current, const uint8_t* reference, std::size_t pixels,
                            int threshold) {
    if (threshold < 0) {
        return static_cast<int>(pixels);
    }
    if (threshold > 255) {
        threshold = 255;
    }
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold));
    const auto load16 = [](const uint8_t* p) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    };
    const auto load8 = [](const uint8_t* p) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    };
    const std::size_t bytes = pixels * 3;
    std::size_t at = 0;
    int changed = 0;
    // 48 bytes hold 16 whole pixels.
    for (; at + 48 <= bytes; at += 48) {
        const uint64_t bits =
            uint64_t{ChangedBytes(load16(current + at), load16(reference + at), limit)} |
            uint64_t{ChangedBytes(load16(current + at + 16), load16(reference + at + 16), limit)}
                << 16 |
            uint64_t{ChangedBytes(load16(current + at + 32), load16(reference + at + 32), limit)}
                << 32;
        changed += PixelsOf(bits);
    }
    // The rest (fewer than 48 bytes, whole pixels) without reading past it.
    uint64_t bits = 0;
    int shift = 0;
    for (; at + 16 <= bytes; at += 16, shift += 16) {
        bits |= uint64_t{ChangedBytes(load16(current + at), load16(reference + at), limit)}
                << shift;
    }
    if (at + 8 <= bytes) {
        bits |= uint64_t{ChangedBytes(load8(current + at), load8(reference + at), limit) & 0xFFu}
                << shift;
        at += 8;
        shift += 8;
    }
    for (; at < bytes; ++at, ++shift) {
        const bool over = std::abs(current[at] - reference[at]) > threshold;
        bits |= uint64_t{over ? 1u : 0u} << shift;
    }
    return changed + PixelsOf(bits);
}

}  // namespace

int CountChangedPixelsSse2(const uint8_t* current, const uint8_t* reference, std::size_t pixels,
                           int threshold) {
    return CountChangedSse2(current, reference, pixels, threshold);
}

#else

int CountChangedPixelsSse2(const uint8_t* current, const uint8_t* reference, std::size_t pixels,
                           int threshold) {
    return CountChangedPixelsPortable(current, reference, pixels, threshold);
}

#endif

int CountChangedPixelsInRows(const uint8_t* current, const uint8_t* reference, std::size_t stride,
                             int rows, std::size_t pixels, int threshold) {
    int changed = 0;
    for (int row = 0; row < rows; ++row) {
        const std::size_t at = static_cast<std::size_t>(row) * stride;
#if defined(__SSE2__)
        changed += CountChangedSse2(current + at, reference + at, pixels, threshold);
#else
        changed += CountChangedPixelsPortable(current + at, reference + at, pixels, threshold);
#endif
    }
    return changed;
}

}  // namespace pv::viewercontrol
