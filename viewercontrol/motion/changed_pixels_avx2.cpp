// The square count for squares of eight pixels in AVX2: two rows of the
// square at once, one in each 128-bit half. This file alone is compiled for
// AVX2 (see CMakeLists.txt); the kernel is handed out only when the processor
// runs AVX2.
#include "viewercontrol/motion/changed_pixels.h"

#if defined(__AVX2__)
#include <immintrin.h>

namespace pv::viewercontrol {

namespace {

// A row of eight pixels is 24 bytes: two loads of 16, at 0 and at 8. A pixel
// is counted in the first load when all three of its bytes lie in it (pixels
// 0..4, first bytes 0, 3, 6, 9, 12), else in the second (pixels 5..7, first
// bytes 15, 18, 21: 7, 10 and 13 of the second load).
constexpr int kSecondLoad = 8;

__m256i Starts(bool second) {
    alignas(32) uint8_t bytes[32] = {};
    for (int half = 0; half < 2; ++half) {
        for (int pixel = 0; pixel < 8; ++pixel) {
            const int first = 3 * pixel;
            const bool inFirstLoad = first + 2 < 16;
            if (inFirstLoad != second)
                bytes[16 * half + first - (second ? kSecondLoad : 0)] = 1;
        }
    }
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(bytes));
}

// Sixteen bytes of row `p` in the low half and of row `p + stride` in the
// high half; the high half zero when there is no second row.
__m256i LoadRows(const uint8_t* p, std::size_t stride, bool both) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high =
        both ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + stride)) : _mm_setzero_si128();
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// Nonzero in the first byte of each pixel of which a byte differs by more
// than `limit` (each half on its own).
__m256i ChangedPixelStarts(__m256i a, __m256i b, __m256i limit) {
    const __m256i over =
        _mm256_subs_epu8(_mm256_or_si256(_mm256_subs_epu8(a, b), _mm256_subs_epu8(b, a)), limit);
    return _mm256_or_si256(over,
                           _mm256_or_si256(_mm256_srli_si256(over, 1), _mm256_srli_si256(over, 2)));
}

int CountSquare8Avx2(const uint8_t* current, const uint8_t* reference, std::size_t stride, int rows,
                     int threshold) {
    static const __m256i firstStarts = Starts(false);
    static const __m256i secondStarts = Starts(true);
    const __m256i limit = _mm256_set1_epi8(static_cast<char>(threshold));
    // At most four steps, one count per pixel start each: no byte overflows.
    __m256i counts = _mm256_setzero_si256();
    for (int row = 0; row < rows; row += 2) {
        const bool both = row + 1 < rows;
        const std::size_t at = static_cast<std::size_t>(row) * stride;
        const __m256i first = ChangedPixelStarts(LoadRows(current + at, stride, both),
                                                 LoadRows(reference + at, stride, both), limit);
        const __m256i second =
            ChangedPixelStarts(LoadRows(current + at + kSecondLoad, stride, both),
                               LoadRows(reference + at + kSecondLoad, stride, both), limit);
        counts = _mm256_add_epi8(counts, _mm256_min_epu8(first, firstStarts));
        counts = _mm256_add_epi8(counts, _mm256_min_epu8(second, secondStarts));
    }
    const __m256i sums = _mm256_sad_epu8(counts, _mm256_setzero_si256());
    const __m128i folded =
        _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return _mm_cvtsi128_si32(folded) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(folded, folded));
}

}  // namespace

SquareCounter Avx2SquareCounter(int size) {
    if (size != 8 || !__builtin_cpu_supports("avx2"))
        return nullptr;
    return CountSquare8Avx2;
}

}  // namespace pv::viewercontrol

#else

namespace pv::viewercontrol {

SquareCounter Avx2SquareCounter(int) {
    return nullptr;
}

}  // namespace pv::viewercontrol

#endif
