#pragma once

#include <cstdint>
#include <vector>

namespace pv::codec {

// AC prediction memory of the intra blocks of one picture (the DC prediction
// is the reader's). Blocks are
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

    // Adds the predicted first row or column to `levels` (row-major) when
    // `acPrediction` is set, then records the block's first row and first
    // column for its neighbours.
    void ApplyAndStore(int plane, int bx, int by, int quantiser, bool acPrediction,
                       Direction direction, int32_t levels[64]);

    // The predicted levels of the block's first column (from the left,
    // `predicted[i]` for row i) or first row (from above, column i), i = 1..7,
    // scaled to `quantiser`; all 0 when that neighbour is no source.
    void Predict(int plane, int bx, int by, int quantiser, Direction direction,
                 int32_t predicted[8]) const;
    // Records the block's first row and first column for its neighbours.
    void Store(int plane, int bx, int by, int quantiser, const int32_t levels[64]);

private:
    struct Entry {
        uint32_t stamp = 0;      // picture in which the block was intra coded
        int32_t macroblock = 0;  // raster index of its macroblock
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
