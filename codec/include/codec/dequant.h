#pragma once

#include <cstdint>

namespace pv::codec {

// Inverse quantisation method of a video object layer.
enum class QuantMethod : uint8_t {
    H263 = 0,  // quant_type 0: |F| = (2|L| + 1) q, minus 1 for even q
    Mpeg = 1,  // quant_type 1: weighting matrices, mismatch control
};

// Quantised levels of one block (row-major, int32 so that escape-coded and
// predicted levels never overflow) and the reconstructed coefficients.
struct DequantInput {
    const int32_t* levels = nullptr;  // 64 levels, row-major
    int quantiser = 1;                // 1..31 (clamped)
    bool intra = false;
    int dcScaler = 8;  // intra only
    QuantMethod method = QuantMethod::H263;
    const uint8_t* matrix = nullptr;  // Mpeg only: 64 weights, row-major
};

// Reconstructs the coefficients of a block from its levels. Every product is
// computed in 64 bits and saturated to -2048..2047, so hostile levels give a
// defined result. Returns true when any coefficient is non-zero.
bool Dequantise(const DequantInput& in, int16_t out[64]);

// The same for an inter block given as its (run, level) list in zigzag scan
// order from position 0, touching only the listed coefficients. `dcOnly`
// receives whether position 0 is the only non-zero coefficient.
bool DequantiseInterList(const uint8_t* runs, const int32_t* levels, int count, int quantiser,
                         QuantMethod method, const uint8_t* matrix, int16_t out[64], bool* dcOnly);

}  // namespace pv::codec
