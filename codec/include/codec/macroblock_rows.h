// The macroblock records of the row being read and of the row above it: the
// neighbours the stream reader predicts from (left, above-left, above,
// above-right), null where they lie outside the picture.
#pragma once

#include <cstddef>
#include <vector>

#include "codec/records.h"

namespace pv::codec {

class MacroblockRows {
public:
    struct Neighbours {
        const MacroblockRecord* aboveLeft = nullptr;
        const MacroblockRecord* above = nullptr;
        const MacroblockRecord* aboveRight = nullptr;
        const MacroblockRecord* left = nullptr;
    };

    // Two cleared rows of `widthMb` records, for a new picture.
    void Reset(int widthMb) {
        widthMb_ = widthMb;
        records_.assign(static_cast<std::size_t>(widthMb) * 2, MacroblockRecord{});
    }

    // The record for the macroblock at (column, row), its position set, and
    // its neighbours. Rows are taken in raster order.
    MacroblockRecord& Next(int column, int row, Neighbours* neighbours) {
        MacroblockRecord* current = Row(row);
        const MacroblockRecord* above = Row(row + 1);
        neighbours->aboveLeft = row > 0 && column > 0 ? &above[column - 1] : nullptr;
        neighbours->above = row > 0 ? &above[column] : nullptr;
        neighbours->aboveRight = row > 0 && column + 1 < widthMb_ ? &above[column + 1] : nullptr;
        neighbours->left = column > 0 ? &current[column - 1] : nullptr;
        MacroblockRecord& mb = current[column];
        mb.column = column;
        mb.row = row;
        return mb;
    }

private:
    // Even rows use the first half, odd rows the second.
    MacroblockRecord* Row(int row) {
        return records_.data() + static_cast<std::size_t>(row & 1) * widthMb_;
    }

    int widthMb_ = 0;
    std::vector<MacroblockRecord> records_;
};

}  // namespace pv::codec
