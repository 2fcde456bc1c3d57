#pragma once

#include <cstdint>
#include <memory>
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
    // What a block left for its neighbours. Written whole by Store before
    // anything reads it: its plane's stamp says whether it belongs to the
    // picture being decoded, so the entries need no clearing (the stamps
    // do, and they are small).
    struct Entry {
        int32_t macroblock;  // raster index of its macroblock
        int16_t quantiser;
        int32_t row[8];     // levels (0, 1..7)
        int32_t column[8];  // levels (1..7, 0)
    };
    struct Plane {
        std::vector<uint32_t> stamps;  // picture in which each block was intra coded
        std::unique_ptr<Entry[]> entries;
        int width = 0;  // in blocks
        int height = 0;
    };

    const Entry* Find(int plane, int bx, int by) const;
    // The block's index in its plane, or -1 outside the plane.
    int Index(int plane, int bx, int by) const;

    int widthMb_ = 0;
    int heightMb_ = 0;
    uint32_t stamp_ = 1;
    int packetStart_ = 0;
    Plane planes_[3];
};

}  // namespace pv::codec
