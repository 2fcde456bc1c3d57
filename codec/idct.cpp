#include "idct.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pv::codec {

namespace {

// cos(k * pi / 16) * sqrt(2) * 2^14, rounded (W4 one below to keep the DC
// path's sums inside 32 bits).
constexpr int32_t W1 = 22725;
constexpr int32_t W2 = 21407;
constexpr int32_t W3 = 19266;
constexpr int32_t W4 = 16383;
constexpr int32_t W5 = 12873;
constexpr int32_t W6 = 8867;
constexpr int32_t W7 = 4520;
constexpr int RowShift = 11;
constexpr int ColumnShift = 20;

inline int16_t Wrap16(int64_t v) {
    return static_cast<int16_t>(v);
}

void RowPass(int16_t* row) {
    if ((row[1] | row[2] | row[3] | row[4] | row[5] | row[6] | row[7]) == 0) {
        // DC only: every output is the DC scaled by 8.
        const int16_t v = Wrap16(row[0] * 8);
        std::fill(row, row + 8, v);
        return;
    }
    int64_t a0 = int64_t{W4} * row[0] + (1 << (RowShift - 1));
    int64_t a1 = a0;
    int64_t a2 = a0;
    int64_t a3 = a0;
    a0 += W2 * row[2];
    a1 += W6 * row[2];
    a2 -= W6 * row[2];
    a3 -= W2 * row[2];
    int64_t b0 = W1 * row[1] + W3 * row[3];
    int64_t b1 = W3 * row[1] - W7 * row[3];
    int64_t b2 = W5 * row[1] - W1 * row[3];
    int64_t b3 = W7 * row[1] - W5 * row[3];
    if ((row[4] | row[5] | row[6] | row[7]) != 0) {
        a0 += W4 * row[4] + W6 * row[6];
        a1 += -W4 * row[4] - W2 * row[6];
        a2 += -W4 * row[4] + W2 * row[6];
        a3 += W4 * row[4] - W6 * row[6];
        b0 += W5 * row[5] + W7 * row[7];
        b1 += -W1 * row[5] - W5 * row[7];
        b2 += W7 * row[5] + W3 * row[7];
        b3 += W3 * row[5] - W1 * row[7];
    }
    row[0] = Wrap16((a0 + b0) >> RowShift);
    row[7] = Wrap16((a0 - b0) >> RowShift);
    row[1] = Wrap16((a1 + b1) >> RowShift);
    row[6] = Wrap16((a1 - b1) >> RowShift);
    row[2] = Wrap16((a2 + b2) >> RowShift);
    row[5] = Wrap16((a2 - b2) >> RowShift);
    row[3] = Wrap16((a3 + b3) >> RowShift);
    row[4] = Wrap16((a3 - b3) >> RowShift);
}

// Column pass. Both passes sum in 64 bits so that any 16-bit input stays
// defined; legal coefficients (-2048..2047) never come near the limits.
void ColumnPass(const int16_t* col, int32_t out[8]) {
    int64_t a0 = int64_t{W4} * (col[0] + ((1 << (ColumnShift - 1)) / W4));
    int64_t a1 = a0;
    int64_t a2 = a0;
    int64_t a3 = a0;
    a0 += int64_t{W2} * col[16];
    a1 += int64_t{W6} * col[16];
    a2 -= int64_t{W6} * col[16];
    a3 -= int64_t{W2} * col[16];
    int64_t b0 = int64_t{W1} * col[8] + int64_t{W3} * col[24];
    int64_t b1 = int64_t{W3} * col[8] - int64_t{W7} * col[24];
    int64_t b2 = int64_t{W5} * col[8] - int64_t{W1} * col[24];
    int64_t b3 = int64_t{W7} * col[8] - int64_t{W5} * col[24];
    if (col[32] != 0) {
        a0 += int64_t{W4} * col[32];
        a1 -= int64_t{W4} * col[32];
        a2 -= int64_t{W4} * col[32];
        a3 += int64_t{W4} * col[32];
    }
    if (col[40] != 0) {
        b0 += int64_t{W5} * col[40];
        b1 -= int64_t{W1} * col[40];
        b2 += int64_t{W7} * col[40];
        b3 += int64_t{W3} * col[40];
    }
    if (col[48] != 0) {
        a0 += int64_t{W6} * col[48];
        a1 -= int64_t{W2} * col[48];
        a2 += int64_t{W2} * col[48];
        a3 -= int64_t{W6} * col[48];
    }
    if (col[56] != 0) {
        b0 += int64_t{W7} * col[56];
        b1 -= int64_t{W5} * col[56];
        b2 += int64_t{W3} * col[56];
        b3 -= int64_t{W1} * col[56];
    }
    out[0] = static_cast<int32_t>((a0 + b0) >> ColumnShift);
    out[1] = static_cast<int32_t>((a1 + b1) >> ColumnShift);
    out[2] = static_cast<int32_t>((a2 + b2) >> ColumnShift);
    out[3] = static_cast<int32_t>((a3 + b3) >> ColumnShift);
    out[4] = static_cast<int32_t>((a3 - b3) >> ColumnShift);
    out[5] = static_cast<int32_t>((a2 - b2) >> ColumnShift);
    out[6] = static_cast<int32_t>((a1 - b1) >> ColumnShift);
    out[7] = static_cast<int32_t>((a0 - b0) >> ColumnShift);
}

inline uint8_t Clamp255(int32_t v) {
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

}  // namespace

void InverseDct(int16_t block[64]) {
    for (int r = 0; r < 8; ++r)
        RowPass(block + 8 * r);
    for (int c = 0; c < 8; ++c) {
        int32_t out[8];
        ColumnPass(block + c, out);
        for (int r = 0; r < 8; ++r)
            block[8 * r + c] = static_cast<int16_t>(std::clamp(out[r], -32768, 32767));
    }
}

void InverseDctPut(int16_t block[64], uint8_t* dst, std::ptrdiff_t stride) {
    for (int r = 0; r < 8; ++r)
        RowPass(block + 8 * r);
    for (int c = 0; c < 8; ++c) {
        int32_t out[8];
        ColumnPass(block + c, out);
        for (int r = 0; r < 8; ++r)
            dst[r * stride + c] = Clamp255(out[r]);
    }
}

void InverseDctAdd(int16_t block[64], uint8_t* dst, std::ptrdiff_t stride) {
    for (int r = 0; r < 8; ++r)
        RowPass(block + 8 * r);
    for (int c = 0; c < 8; ++c) {
        int32_t out[8];
        ColumnPass(block + c, out);
        for (int r = 0; r < 8; ++r) {
            uint8_t& d = dst[r * stride + c];
            d = Clamp255(d + out[r]);
        }
    }
}

namespace {

// Output of the two passes for a DC-only block: the row pass scales the DC
// by 8, the column pass applies W4 with its rounding term.
int32_t DcSample(int16_t dc) {
    const int64_t row = static_cast<int16_t>(dc * 8);
    return static_cast<int32_t>((int64_t{W4} * (row + ((1 << (ColumnShift - 1)) / W4))) >>
                                ColumnShift);
}

}  // namespace

void InverseDctDcPut(int16_t dc, uint8_t* dst, std::ptrdiff_t stride) {
    const uint8_t v = Clamp255(DcSample(dc));
    for (int r = 0; r < 8; ++r) {
        std::fill(dst + r * stride, dst + r * stride + 8, v);
    }
}

void InverseDctDcAdd(int16_t dc, uint8_t* dst, std::ptrdiff_t stride) {
    const int32_t v = DcSample(dc);
    for (int r = 0; r < 8; ++r) {
        uint8_t* d = dst + r * stride;
        for (int c = 0; c < 8; ++c) {
            d[c] = Clamp255(d[c] + v);
        }
    }
}

void InverseDctReference(const int16_t in[64], double out[64]) {
    double basis[8][8];
    for (int x = 0; x < 8; ++x) {
        for (int u = 0; u < 8; ++u) {
            const double cu = u == 0 ? std::sqrt(0.125) : 0.5;
            basis[x][u] = cu * std::cos((2 * x + 1) * u * std::numbers::pi / 16.0);
        }
    }
    // Separable: rows (horizontal frequencies) first, then columns.
    double tmp[64];
    for (int v = 0; v < 8; ++v) {
        for (int x = 0; x < 8; ++x) {
            double s = 0;
            for (int u = 0; u < 8; ++u)
                s += basis[x][u] * in[8 * v + u];
            tmp[8 * v + x] = s;
        }
    }
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            double s = 0;
            for (int v = 0; v < 8; ++v)
                s += basis[y][v] * tmp[8 * v + x];
            out[8 * y + x] = s;
        }
    }
}

}  // namespace pv::codec
