#include "dequant.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dequant_tables.h"

namespace pv::codec {

namespace {

constexpr int64_t kMinCoefficient = -2048;
constexpr int64_t kMaxCoefficient = 2047;

inline int16_t Saturate(int64_t v) {
    return static_cast<int16_t>(std::clamp(v, kMinCoefficient, kMaxCoefficient));
}

// Integer division rounded to nearest, halves away from zero.
inline int64_t RoundedDiv(int64_t a, int64_t b) {
    return (a >= 0 ? a + b / 2 : a - b / 2) / b;
}

// Zeroes a block of 64 coefficients (16-byte stores; a memset of this size
// becomes a string instruction with a long start-up).
inline void ClearBlock(int16_t out[64]) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (int i = 0; i < 64; i += 8) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), zero);
    }
#else
    std::memset(out, 0, 64 * sizeof(int16_t));
#endif
}

}  // namespace

bool Dequantise(const DequantInput& in, int16_t out[64]) {
    const int64_t q = std::clamp(in.quantiser, 1, 31);
    bool any = false;
    int first = 0;
    if (in.intra) {
        out[0] = Saturate(int64_t{in.levels[0]} * in.dcScaler);
        any = out[0] != 0;
        first = 1;
    }
    if (in.method == QuantMethod::H263) {
        const auto twoQ = static_cast<int32_t>(2 * q);
        const auto add = static_cast<int32_t>((q & 1) != 0 ? q : q - 1);
#if defined(__SSE2__)
        // Eight levels at a time in 16-bit lanes. Levels beyond +-1024
        // saturate whatever the quantiser (2 x 1024 + 1 > 2048), so they are
        // clamped to that first; then 2 q |level| + add fits 16 unsigned bits.
        const __m128i cap = _mm_set1_epi32(1024);
        const __m128i negativeCap = _mm_set1_epi32(-1024);
        const __m128i factor = _mm_set1_epi16(static_cast<int16_t>(twoQ));
        const __m128i offset = _mm_set1_epi16(static_cast<int16_t>(add));
        const __m128i limit = _mm_set1_epi16(2047);
        const __m128i zero = _mm_setzero_si128();
        __m128i anyAc = zero;
        const auto clamp = [&](__m128i l) {
            const __m128i high = _mm_cmpgt_epi32(l, cap);
            l = _mm_or_si128(_mm_and_si128(high, cap), _mm_andnot_si128(high, l));
            const __m128i low = _mm_cmplt_epi32(l, negativeCap);
            return _mm_or_si128(_mm_and_si128(low, negativeCap), _mm_andnot_si128(low, l));
        };
        for (int i = 0; i < 64; i += 8) {
            const __m128i level = _mm_packs_epi32(
                clamp(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in.levels + i))),
                clamp(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in.levels + i + 4))));
            const __m128i sign = _mm_srai_epi16(level, 15);
            const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(level, sign), sign);
            const __m128i value = _mm_add_epi16(_mm_mullo_epi16(magnitude, factor), offset);
            // min(value, 2047 or 2048 for negative levels), unsigned.
            const __m128i bound = _mm_sub_epi16(limit, sign);
            const __m128i limited = _mm_sub_epi16(value, _mm_subs_epu16(value, bound));
            __m128i result = _mm_sub_epi16(_mm_xor_si128(limited, sign), sign);
            result = _mm_andnot_si128(_mm_cmpeq_epi16(level, zero), result);
            if (i == 0 && first == 1) {
                // The DC position holds the intra DC computed above.
                result = _mm_insert_epi16(result, out[0], 0);
                anyAc = _mm_or_si128(anyAc, _mm_insert_epi16(result, 0, 0));
            } else {
                anyAc = _mm_or_si128(anyAc, result);
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), result);
        }
        return any || _mm_movemask_epi8(_mm_cmpeq_epi8(anyAc, zero)) != 0xFFFF;
#else
        // sign(level) x (2 q |level| + add), saturated to -2048..2047, without
        // branches; levels beyond 2^20 saturate anyway, so clamping them
        // first keeps the products inside 32 bits.
        int32_t nonZero = 0;
        for (int i = first; i < 64; ++i) {
            const int32_t level = in.levels[i];
            const int32_t sign = level >> 31;  // 0 or -1
            const uint32_t magnitude =
                (static_cast<uint32_t>(level) ^ static_cast<uint32_t>(sign)) -
                static_cast<uint32_t>(sign);
            const int32_t value =
                twoQ * static_cast<int32_t>(std::min<uint32_t>(magnitude, 1u << 20)) + add;
            const int32_t limited = std::min(value, 2047 - sign);
            out[i] = static_cast<int16_t>(level != 0 ? (limited ^ sign) - sign : 0);
            nonZero |= level;
        }
        return any || nonZero != 0;
#endif
    }
    // Weighting matrices with mismatch control over the whole block.
    int64_t sum = in.intra ? out[0] : 0;
    for (int i = first; i < 64; ++i) {
        const int64_t level = in.levels[i];
        if (level == 0) {
            out[i] = 0;
            continue;
        }
        const int64_t weight = in.matrix != nullptr ? in.matrix[i] : 16;
        const int64_t scaled = in.intra ? 2 * level : 2 * level + (level > 0 ? 1 : -1);
        // Division truncating toward zero.
        const int64_t value = scaled * weight * q / 16;
        out[i] = Saturate(value);
        sum += out[i];
        any = true;
    }
    // Mismatch control over every coefficient of the block, an intra block's
    // DC included: an even sum toggles the lowest bit of the last one.
    if ((sum & 1) == 0 && (any || in.intra))
        out[63] = static_cast<int16_t>(out[63] ^ 1);
    return any || out[63] != 0;
}

bool DequantiseInterList(const uint8_t* runs, const int32_t* levels, int count, int quantiser,
                         QuantMethod method, const uint8_t* matrix, int16_t out[64], bool* dcOnly) {
    ClearBlock(out);
    // Levels beyond 2^20 saturate anyway; clamping them first keeps every
    // product inside 32 bits.
    constexpr int32_t kLevelLimit = 1 << 20;
    const int32_t q = std::clamp(quantiser, 1, 31);
    const int32_t add = (q & 1) != 0 ? q : q - 1;
    int position = 0;
    int32_t sum = 0;
    bool any = false;
    bool onlyDc = true;
    if (method == QuantMethod::H263) {
        // The same rule as below without branches on the sign:
        // sign(level) x (2 q |level| + add), saturated to -2048..2047.
        const int32_t twoQ = 2 * q;
        for (int i = 0; i < count; ++i) {
            position += runs[i];
            if (position > 63) {
                break;
            }
            const int32_t level = levels[i];
            const int z = kZigzagScan[position];
            ++position;
            if (level == 0) {
                continue;
            }
            const int32_t sign = level >> 31;  // 0 or -1
            const uint32_t magnitude =
                (static_cast<uint32_t>(level) ^ static_cast<uint32_t>(sign)) -
                static_cast<uint32_t>(sign);
            const int32_t value =
                twoQ * static_cast<int32_t>(std::min<uint32_t>(magnitude, kLevelLimit)) + add;
            const int32_t limited = std::min(value, 2047 - sign);
            out[z] = static_cast<int16_t>((limited ^ sign) - sign);
            any = true;
            onlyDc = onlyDc && z == 0;
        }
        if (dcOnly != nullptr) {
            *dcOnly = any && onlyDc;
        }
        return any;
    }
    for (int i = 0; i < count; ++i) {
        position += runs[i];
        if (position > 63) {
            break;
        }
        const int32_t level = std::clamp(levels[i], -kLevelLimit, kLevelLimit);
        const int z = kZigzagScan[position];
        ++position;
        if (level == 0) {
            continue;
        }
        int32_t value;
        if (method == QuantMethod::H263) {
            const int32_t magnitude = 2 * q * (level < 0 ? -level : level) + add;
            value = level > 0 ? magnitude : -magnitude;
        } else {
            const int32_t weight = matrix != nullptr ? matrix[z] : 16;
            // Division truncating toward zero; |product| < 2^31.
            value =
                static_cast<int32_t>((int64_t{2 * level + (level > 0 ? 1 : -1)} * weight * q) / 16);
        }
        const int16_t saturated = static_cast<int16_t>(std::clamp(value, -2048, 2047));
        out[z] = saturated;
        sum += saturated;
        any = true;
        onlyDc = onlyDc && z == 0;
    }
    if (method == QuantMethod::Mpeg && any && (sum & 1) == 0) {
        out[63] = static_cast<int16_t>(out[63] ^ 1);
        onlyDc = false;
    }
    if (dcOnly != nullptr) {
        *dcOnly = any && onlyDc;
    }
    return any;
}

void InverseScan(const uint8_t* runs, const int32_t* levels, int count, int first,
                 const uint8_t scan[64], int32_t out[64]) {
    std::fill(out, out + 64, 0);
    int position = first;
    for (int i = 0; i < count; ++i) {
        position += runs[i];
        if (position > 63)
            break;
        out[scan[position]] = levels[i];
        ++position;
    }
}

void IntraPredictor::Reset(int widthMb, int heightMb) {
    widthMb_ = std::max(widthMb, 0);
    heightMb_ = std::max(heightMb, 0);
    luma_.assign(static_cast<std::size_t>(widthMb_) * heightMb_ * 4, Entry{});
    chroma_[0].assign(static_cast<std::size_t>(widthMb_) * heightMb_, Entry{});
    chroma_[1].assign(static_cast<std::size_t>(widthMb_) * heightMb_, Entry{});
    stamp_ = 1;
}

void IntraPredictor::NewPicture() {
    ++stamp_;
    packetStart_ = 0;
}

IntraPredictor::Entry* IntraPredictor::Slot(int plane, int bx, int by) {
    const int w = plane == 0 ? 2 * widthMb_ : widthMb_;
    const int h = plane == 0 ? 2 * heightMb_ : heightMb_;
    if (bx < 0 || by < 0 || bx >= w || by >= h)
        return nullptr;
    auto& table = plane == 0 ? luma_ : chroma_[plane - 1];
    return &table[static_cast<std::size_t>(by) * w + bx];
}

const IntraPredictor::Entry* IntraPredictor::Find(int plane, int bx, int by) const {
    const Entry* e = const_cast<IntraPredictor*>(this)->Slot(plane, bx, by);
    return e != nullptr && e->stamp == stamp_ && e->macroblock >= packetStart_ ? e : nullptr;
}

IntraPredictor::Direction IntraPredictor::PredictDirection(int plane, int bx, int by) const {
    const Entry* a = Find(plane, bx - 1, by);
    const Entry* b = Find(plane, bx - 1, by - 1);
    const Entry* c = Find(plane, bx, by - 1);
    const int32_t fa = a != nullptr ? a->dcValue : 1024;
    const int32_t fb = b != nullptr ? b->dcValue : 1024;
    const int32_t fc = c != nullptr ? c->dcValue : 1024;
    return std::abs(fa - fb) < std::abs(fb - fc) ? Direction::Above : Direction::Left;
}

const uint8_t* IntraPredictor::ScanFor(bool acPrediction, Direction direction) {
    if (!acPrediction)
        return kZigzagScan.data();
    return direction == Direction::Left ? kAlternateVerticalScan.data()
                                        : kAlternateHorizontalScan.data();
}

void IntraPredictor::ApplyAndStore(int plane, int bx, int by, int quantiser, int dcScaler,
                                   bool acPrediction, Direction direction, int32_t levels[64]) {
    const int q = std::clamp(quantiser, 1, 31);
    if (acPrediction) {
        const bool left = direction == Direction::Left;
        const Entry* n = left ? Find(plane, bx - 1, by) : Find(plane, bx, by - 1);
        if (n != nullptr) {
            for (int i = 1; i < 8; ++i) {
                const int64_t v = left ? n->column[i] : n->row[i];
                const int64_t scaled = n->quantiser == q ? v : RoundedDiv(v * n->quantiser, q);
                // Levels stay well inside 32 bits: a level is at most 12 bits
                // plus one prediction of the same size.
                const int64_t sum = std::clamp<int64_t>(int64_t{levels[left ? 8 * i : i]} + scaled,
                                                        -(1 << 20), 1 << 20);
                levels[left ? 8 * i : i] = static_cast<int32_t>(sum);
            }
        }
    }
    Entry* e = Slot(plane, bx, by);
    if (e == nullptr)
        return;
    e->stamp = stamp_;
    e->macroblock = plane == 0 ? (by / 2) * widthMb_ + bx / 2 : by * widthMb_ + bx;
    e->quantiser = static_cast<int16_t>(q);
    e->dcValue = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{levels[0]} * dcScaler, -(1 << 24), 1 << 24));
    for (int i = 0; i < 8; ++i) {
        e->row[i] = levels[i];
        e->column[i] = levels[8 * i];
    }
}

}  // namespace pv::codec
