/*
 * Folds matrix weight, quantiser and the two AAN scale factors of a coefficient into one integer,
 * so that a single multiplication both dequantises and prepares for the inverse DCT. Without
 * stream matrices a Dequantiser points into the shared static set; otherwise it builds and owns a
 * set and points into that. Its table pointers select a half, and GetTables adds the quantiser's
 * slot.
 */
#include "codec/quant_tables.h"

#include <algorithm>

#include "codec/mpeg4_tables.h"

namespace pv::codec {
namespace {

// AAN scale factors: C[0] = 1/sqrt(2), C[k] = cos(k pi / 16), to eight digits.
constexpr double kScale[8] = {0.70710679, 0.98078528, 0.92387953, 0.83146961,
                              0.70710679, 0.55557024, 0.38268345, 0.19509034};

// The MPEG default intra matrix, row-major.
constexpr uint8_t kMpegDefaultIntra[64] = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
    34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
    35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83,
};

constexpr int kSlot = 128;
constexpr int kHalf = 64;

// Weighting matrix held transposed: entry 8j + k = matrix[8k + j].
void Transpose(std::span<const uint8_t> matrix, int32_t* out) {
    for (int j = 0; j < 8; ++j) {
        for (int k = 0; k < 8; ++k) {
            out[8 * j + k] = matrix.size() >= 64 ? matrix[static_cast<size_t>(8 * k + j)] : 16;
        }
    }
}

void FillQuantisers(QuantTableSet& t, const int32_t* intraWeights, const int32_t* nonIntraWeights) {
    // Starting at 1 spares slot 0, which may hold the very weights being read when a decoder's own
    // set is filled.
    for (int q = 1; q < 32; ++q) {
        for (int i = 0; i < 64; ++i) {
            // The factor is 2^17. Weight 16 at quantiser 2 and i = 0 gives 16 x 2 x 0.5 x 2^17 =
            // 2097152; even weight 255 at quantiser 31 stays within int32.
            const double scale = q * kScale[i >> 3] * kScale[i & 7] * 131072.0;
            t[q * kSlot + i] = static_cast<int32_t>(intraWeights[i] * scale);
            t[q * kSlot + kHalf + i] = static_cast<int32_t>(nonIntraWeights[i] * scale);
        }
    }
}

QuantTableSet MakeStatic() {
    QuantTableSet t{};
    int32_t intra[64];
    int32_t flat[64];
    Transpose(kMpegDefaultIntra, intra);
    std::fill(std::begin(flat), std::end(flat), 16);
    FillQuantisers(t, intra, flat);
    // Slot 0: the DC table (luminance then chrominance dc_scaler) and the
    // flat DC table, each x 2^19.
    for (int q = 0; q < 32; ++q) {
        t[q] = mpeg4::LuminanceDcScaler(q) << 19;
        t[32 + q] = mpeg4::ChrominanceDcScaler(q) << 19;
        t[kHalf + q] = 8 << 19;
        t[kHalf + 32 + q] = 8 << 19;
    }
    return t;
}

}  // namespace

const QuantTableSet& StaticQuantTables() {
    static const QuantTableSet tables = MakeStatic();
    return tables;
}

void BuildQuantTables(QuantTableSet& out, std::span<const uint8_t> intraMatrix,
                      std::span<const uint8_t> nonIntraMatrix) {
    out.fill(0);
    Transpose(intraMatrix, out.data());
    Transpose(nonIntraMatrix, out.data() + kHalf);
    FillQuantisers(out, out.data(), out.data() + kHalf);
}

Dequantiser::Dequantiser(int formatCode, std::span<const uint8_t> intraMatrix,
                         std::span<const uint8_t> nonIntraMatrix) {
    const QuantTableSet& shared = StaticQuantTables();
    const bool mpeg12 = formatCode == 0 || formatCode == 1;
    intraKind_ = mpeg12 ? 0 : 1;
    interKind_ = 1;
    // Only format code 4 uses the quantiser-dependent DC scalers; the others get the flat value 8.
    const int32_t* dc = formatCode == 4 ? shared.data() : shared.data() + kHalf;
    lumaDc_ = dc;
    chromaDc_ = dc + 32;
    if (intraMatrix.empty() && nonIntraMatrix.empty()) {
        intraTables_ = mpeg12 ? shared.data() : shared.data() + kHalf;
        interTables_ = shared.data() + kHalf;
        return;
    }
    // One supplied matrix is enough to replace both halves, and the absent one then counts as 16
    // throughout, not as the MPEG default.
    ownTables_ = std::make_unique<QuantTableSet>();
    BuildQuantTables(*ownTables_, intraMatrix, nonIntraMatrix);
    intraTables_ = ownTables_->data();
    interTables_ = ownTables_->data() + kHalf;
}

const int32_t* Dequantiser::GetTables(int32_t dcOut[6], const int32_t dc[6], int quantiser,
                                      uint8_t flags, int32_t* kindOut) const {
    const int q = std::clamp(quantiser, 0, 31);
    if ((flags & 0x01) == 0) {
        *kindOut = interKind_;
        std::fill(dcOut, dcOut + 6, 0);
        return interTables_ + q * kSlot;
    }
    *kindOut = intraKind_;
    for (int k = 0; k < 6; ++k) {
        const int64_t multiplier = k < 4 ? lumaDc_[q] : chromaDc_[q];
        // The 64-bit product avoids overflow before the shift. Level 10 with the flat multiplier 8
        // x 2^19 gives 640, that is 10 x 8 x 8.
        dcOut[k] = static_cast<int32_t>((int64_t{dc[k]} * multiplier) >> 16);
    }
    return intraTables_ + q * kSlot;
}

}  // namespace pv::codec
