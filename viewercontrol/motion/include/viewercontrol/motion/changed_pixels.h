// Counts the changed pixels of a run of 3-byte pixels: a pixel changed when
// one of its bytes differs from the reference's by more than `threshold`
// (-1: every pixel; 255 or more: none). The SSE2 kernel compares 16 bytes at
// a time and reads only the run's own 3 x `pixels` bytes; the portable
// version beside it gives the same count and serves other processors and the
// tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pv::viewercontrol {

int CountChangedPixelsPortable(const uint8_t* current, const uint8_t* reference, std::size_t pixels,
                               int threshold);
int CountChangedPixelsSse2(const uint8_t* current, const uint8_t* reference, std::size_t pixels,
                           int threshold);

// The same over `rows` runs of `pixels`, each `stride` bytes after the one
// before (a square of a picture), in one call.
int CountChangedPixelsInRows(const uint8_t* current, const uint8_t* reference, std::size_t stride,
                             int rows, std::size_t pixels, int threshold);

// The same for a whole sample square of `size` pixels a row (2, 4 or 8) and
// `rows` rows (at most `size`): the SSE2 form reads each row's 3 x `size`
// bytes in two loads that overlap, folds each pixel's three byte tests into
// its first byte and adds the rows up in byte lanes, with no branch or count
// per row; squares of 8 take the AVX2 kernel where the processor runs it.
// Other sizes go to CountChangedPixelsInRows.
int CountChangedPixelsInSquare(const uint8_t* current, const uint8_t* reference, std::size_t stride,
                               int rows, int size, int threshold);

// A kernel that counts a square of one size, as CountChangedPixelsInSquare
// does, for 1..size rows and thresholds 0..255.
using SquareCounter = int (*)(const uint8_t* current, const uint8_t* reference, std::size_t stride,
                              int rows, int threshold);
// The SSE2 kernel for squares of `size` 2, 4 or 8 pixels; null for other
// sizes or without SSE2.
SquareCounter Sse2SquareCounter(int size);
// The AVX2 kernel (two rows at a time) for squares of 8 pixels; null for
// other sizes, or when the build or the processor lacks AVX2.
SquareCounter Avx2SquareCounter(int size);

}  // namespace pv::viewercontrol
