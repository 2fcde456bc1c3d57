#include "codec/dequant.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "codec/block_tables.h"

namespace pv::codec {

namespace {

constexpr int64_t kMinCoefficient = -2048;
constexpr int64_t kMaxCoefficient = 2047;

inline int16_t Saturate(int64_t v) {
    return static_cast<int16_t>(std::clamp(v, kMinCoefficient, kMaxCoefficient));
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

#if defined(__SSE2__)

// Eight levels from 32 to 16 bits, clamped to -cap..cap: the pack saturates
// to the 16-bit range, which keeps every level beyond the cap beyond it.
inline __m128i Levels16(const int32_t* levels, int16_t cap) {
    const __m128i packed =
        _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(levels)),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(levels + 4)));
    return _mm_max_epi16(_mm_min_epi16(packed, _mm_set1_epi16(cap)),
                         _mm_set1_epi16(static_cast<int16_t>(-cap)));
}

// The weighted rule (MPEG quantiser) on eight levels at a time, after the
// intra DC (out[0], already computed when `in.intra`): sign(L) x ((2|L| + k)
// w q / 16) with k = 0 for intra and 1 for inter blocks, truncated toward
// zero and saturated to -2048..2047; then mismatch control, an even sum of the
// whole block toggling the lowest bit of the last coefficient.
//
// Levels beyond +-16384 saturate whatever the weight and quantiser
// (2 x 16384 / 16 = 2048), so they are clamped to that first; then 2|L| + k
// and w q (at most 255 x 31) each fit 16 unsigned bits, and their 32-bit
// product saturates exactly when it reaches 2048 x 16.
bool DequantiseMpegSse2(const DequantInput& in, int64_t q, bool anyDc, int16_t out[64]) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i odd = _mm_set1_epi16(in.intra ? 0 : 1);
    const __m128i quantiser = _mm_set1_epi16(static_cast<int16_t>(q));
    const __m128i saturated = _mm_set1_epi16(2048);
    const __m128i limit = _mm_set1_epi16(2047);
    const int16_t dc = out[0];
    __m128i anyLevel = zero;
    __m128i parity = zero;
    for (int i = 0; i < 64; i += 8) {
        const __m128i level = Levels16(in.levels + i, 16384);
        const __m128i sign = _mm_srai_epi16(level, 15);
        const __m128i magnitude = _mm_sub_epi16(_mm_xor_si128(level, sign), sign);
        const __m128i weight =
            in.matrix != nullptr
                ? _mm_unpacklo_epi8(
                      _mm_loadl_epi64(reinterpret_cast<const __m128i*>(in.matrix + i)), zero)
                : _mm_set1_epi16(16);
        const __m128i factor = _mm_mullo_epi16(weight, quantiser);
        const __m128i scaled = _mm_add_epi16(_mm_add_epi16(magnitude, magnitude), odd);
        const __m128i low = _mm_mullo_epi16(scaled, factor);
        const __m128i high = _mm_mulhi_epu16(scaled, factor);
        // Saturated where the product is at least 2^15: a high half, or the
        // low half's top bit.
        const __m128i big =
            _mm_or_si128(_mm_srai_epi16(low, 15),
                         _mm_xor_si128(_mm_cmpeq_epi16(high, zero), _mm_set1_epi16(-1)));
        // low >= 0 where not big, so the shift is the division by 16.
        __m128i value = _mm_or_si128(_mm_and_si128(big, saturated),
                                     _mm_andnot_si128(big, _mm_srli_epi16(low, 4)));
        // min(value, 2047 or 2048 for negative levels), signed back.
        value = _mm_min_epi16(value, _mm_sub_epi16(limit, sign));
        __m128i result = _mm_sub_epi16(_mm_xor_si128(value, sign), sign);
        const __m128i isZero = _mm_cmpeq_epi16(level, zero);
        result = _mm_andnot_si128(isZero, result);
        __m128i nonZero = _mm_andnot_si128(isZero, _mm_set1_epi16(-1));
        if (i == 0 && in.intra) {
            // The DC position holds the intra DC computed before.
            result = _mm_insert_epi16(result, dc, 0);
            nonZero = _mm_insert_epi16(nonZero, 0, 0);
        }
        anyLevel = _mm_or_si128(anyLevel, nonZero);
        parity = _mm_xor_si128(parity, result);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), result);
    }
    const bool any = anyDc || _mm_movemask_epi8(anyLevel) != 0;
    // The sum's parity is the parity of the lowest bits' count: bit 0 of
    // every lane moved to the top of its low byte.
    const int lowBits = _mm_movemask_epi8(_mm_slli_epi16(parity, 7)) & 0x5555;
    const bool evenSum = (__builtin_popcount(static_cast<unsigned>(lowBits)) & 1) == 0;
    if (evenSum && (any || in.intra))
        out[63] = static_cast<int16_t>(out[63] ^ 1);
    return any || out[63] != 0;
}

#endif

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
        const __m128i factor = _mm_set1_epi16(static_cast<int16_t>(twoQ));
        const __m128i offset = _mm_set1_epi16(static_cast<int16_t>(add));
        const __m128i limit = _mm_set1_epi16(2047);
        const __m128i zero = _mm_setzero_si128();
        __m128i anyAc = zero;
        for (int i = 0; i < 64; i += 8) {
            const __m128i level = Levels16(in.levels + i, 1024);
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
#if defined(__SSE2__)
    return DequantiseMpegSse2(in, q, any, out);
#else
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
#endif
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

}  // namespace pv::codec
