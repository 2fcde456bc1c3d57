// Per-quantiser dequantisation tables with the scale factors of the scaled
// (AAN) inverse DCT folded in, the DC scaling tables, and the Dequantiser
// that hands a macroblock the tables of its quantiser.
//
// Table layout: 32 slots of 128 int32, one per quantiser 0..31; slot q holds
// the intra half (64 entries) then the non-intra half (64 entries). Slot 0
// holds the DC table and the flat DC table in the shared static set, or the
// two weighting matrices in a decoder's own set.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace pv::codec {

inline constexpr int kQuantTableEntries = 32 * 128;
using QuantTableSet = std::array<int32_t, kQuantTableEntries>;

// The shared static set (default MPEG intra matrix, flat non-intra matrix),
// built once per process; safe to call from several threads.
const QuantTableSet& StaticQuantTables();

// Fills `out` from two weighting matrices (row-major; empty = 16 throughout).
void BuildQuantTables(QuantTableSet& out, std::span<const uint8_t> intraMatrix,
                      std::span<const uint8_t> nonIntraMatrix);

class Dequantiser {
public:
    // `formatCode` is the stream format & 0x3F; the matrices (row-major, 64
    // each) are given when the stream supplied them, else empty.
    Dequantiser(int formatCode, std::span<const uint8_t> intraMatrix,
                std::span<const uint8_t> nonIntraMatrix);

    // The 64 multipliers for a block of quantiser `quantiser` (clamped to
    // 0..31). Intra (`flags` bit 0): dcOut[k] = DC level x dc_scaler x 8.
    // Non-intra: dcOut all 0.
    const int32_t* GetTables(int32_t dcOut[6], const int32_t dc[6], int quantiser, uint8_t flags,
                             int32_t* kindOut) const;

    int intraKind() const { return intraKind_; }
    int interKind() const { return interKind_; }

private:
    std::unique_ptr<QuantTableSet> ownTables_;
    const int32_t* lumaDc_ = nullptr;
    const int32_t* chromaDc_ = nullptr;
    const int32_t* intraTables_ = nullptr;
    const int32_t* interTables_ = nullptr;
    int intraKind_ = 1;
    int interKind_ = 1;
};

}  // namespace pv::codec
