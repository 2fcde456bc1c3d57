#include "viewercontrol/motion/changed_pixels.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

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

// The bytes of one row of a square of `size` pixels as two loads of
// kSquareLoad bytes, the second ending at the row's last byte; a pixel is
// counted in the first load when all three of its bytes lie in it, else in
// the second.
template <int size>
struct SquareRow {
    static constexpr int kBytes = 3 * size;
    static constexpr int kLoad = size == 8 ? 16 : size == 4 ? 8 : 4;
    static constexpr int kSecond = kBytes - kLoad;

    static __m128i Load(const uint8_t* p) {
        if constexpr (kLoad == 16) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        } else if constexpr (kLoad == 8) {
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        } else {
            int32_t four;
            std::memcpy(&four, p, sizeof four);
            return _mm_cvtsi32_si128(four);
        }
    }
    // 1 in the first byte of each pixel the load at `offset` counts.
    static __m128i Starts(int offset) {
        alignas(16) uint8_t bytes[16] = {};
        for (int pixel = 0; pixel < size; ++pixel) {
            const int first = 3 * pixel;
            const bool inFirstLoad = first + 2 < kLoad;
            if (inFirstLoad == (offset == 0)) {
                bytes[first - offset] = 1;
            }
        }
        return _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
    }
};

// Nonzero in the first byte of each pixel of which a byte differs by more
// than `limit`.
inline __m128i ChangedPixelStarts(__m128i a, __m128i b, __m128i limit) {
    const __m128i over =
        _mm_subs_epu8(_mm_or_si128(_mm_subs_epu8(a, b), _mm_subs_epu8(b, a)), limit);
    return _mm_or_si128(over, _mm_or_si128(_mm_srli_si128(over, 1), _mm_srli_si128(over, 2)));
}

template <int size>
int CountSquareSse2(const uint8_t* current, const uint8_t* reference, std::size_t stride, int rows,
                    int threshold) {
    using Row = SquareRow<size>;
    static const __m128i firstStarts = Row::Starts(0);
    static const __m128i secondStarts = Row::Starts(Row::kSecond);
    const __m128i limit = _mm_set1_epi8(static_cast<char>(threshold));
    // One count per pixel start, at most `size` rows: no byte lane overflows.
    __m128i counts = _mm_setzero_si128();
    for (int row = 0; row < rows; ++row) {
        const uint8_t* c = current + static_cast<std::size_t>(row) * stride;
        const uint8_t* r = reference + static_cast<std::size_t>(row) * stride;
        const __m128i first = ChangedPixelStarts(Row::Load(c), Row::Load(r), limit);
        const __m128i second =
            ChangedPixelStarts(Row::Load(c + Row::kSecond), Row::Load(r + Row::kSecond), limit);
        counts = _mm_add_epi8(counts, _mm_min_epu8(first, firstStarts));
        counts = _mm_add_epi8(counts, _mm_min_epu8(second, secondStarts));
    }
    const __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    return _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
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

SquareCounter Sse2SquareCounter(int size) {
#if defined(__SSE2__)
    switch (size) {
        case 2:
            return CountSquareSse2<2>;
        case 4:
            return CountSquareSse2<4>;
        case 8:
            return CountSquareSse2<8>;
        default:
            break;
    }
#else
    (void)size;
#endif
    return nullptr;
}

namespace {

// The fastest kernel for each square size (index 8 for squares of 8).
struct SquareCounters {
    SquareCounter bySize[9] = {};
    SquareCounters() {
        for (int size : {2, 4, 8}) {
            const SquareCounter wide = Avx2SquareCounter(size);
            bySize[size] = wide != nullptr ? wide : Sse2SquareCounter(size);
        }
    }
};

}  // namespace

int CountChangedPixelsInSquare(const uint8_t* current, const uint8_t* reference, std::size_t stride,
                               int rows, int size, int threshold) {
    static const SquareCounters counters;
    if (rows > 0 && rows <= size && size <= 8 && threshold >= 0 && threshold <= 255) {
        if (const SquareCounter count = counters.bySize[size])
            return count(current, reference, stride, rows, threshold);
    }
    return CountChangedPixelsInRows(current, reference, stride, rows,
                                    static_cast<std::size_t>(std::max(size, 0)), threshold);
}

}  // namespace pv::viewercontrol
