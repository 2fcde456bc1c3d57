#pragma once

#include <cstdint>
#include <vector>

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

// Places a block's (run, level) list into a row-major level block through a
// scan order. `first` is the scan position of the first listed coefficient
// (1 for intra blocks, whose DC is given apart). A run that carries the scan
// position past 63 ends the list.
void InverseScan(const uint8_t* runs, const int32_t* levels, int count, int first,
                 const uint8_t scan[64], int32_t out[64]);

// DC and AC prediction memory of the intra blocks of one picture. Blocks are
// addressed on the block grid of their plane: luminance 2 x widthMb by
// 2 x heightMb, each chrominance plane widthMb by heightMb.
class IntraPredictor {
public:
    enum class Direction : uint8_t { Left, Above };

    void Reset(int widthMb, int heightMb);
    // Starts a new picture: every block reads as not intra again.
    void NewPicture();
    // Blocks of macroblocks before `macroblock` (raster index) lie in an
    // earlier video packet and are no prediction source.
    void SetPacketStart(int macroblock) { packetStart_ = macroblock; }

    // Prediction direction of a block from the reconstructed DC values of its
    // left (A), above-left (B) and above (C) neighbours.
    Direction PredictDirection(int plane, int bx, int by) const;

    // Scan order of an intra block.
    static const uint8_t* ScanFor(bool acPrediction, Direction direction);

    // Adds the predicted first row or column to `levels` (row-major) when
    // `acPrediction` is set, then records the block's DC value, first row and
    // first column for its neighbours.
    void ApplyAndStore(int plane, int bx, int by, int quantiser, int dcScaler, bool acPrediction,
                       Direction direction, int32_t levels[64]);

private:
    struct Entry {
        uint32_t stamp = 0;      // picture in which the block was intra coded
        int32_t macroblock = 0;  // raster index of its macroblock
        int32_t dcValue = 1024;
        int16_t quantiser = 1;
        int32_t row[8] = {};     // levels (0, 1..7)
        int32_t column[8] = {};  // levels (1..7, 0)
    };

    const Entry* Find(int plane, int bx, int by) const;
    Entry* Slot(int plane, int bx, int by);

    int widthMb_ = 0;
    int heightMb_ = 0;
    uint32_t stamp_ = 1;
    int packetStart_ = 0;
    std::vector<Entry> luma_;
    std::vector<Entry> chroma_[2];
};

}  // namespace pv::codec
