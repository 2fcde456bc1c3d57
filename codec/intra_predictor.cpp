/*
 * Remembers the first row and first column of levels of each stored intra block, so that the block
 * to its right or below can predict its AC levels from them. Reset sizes the planes, NewPicture
 * makes all earlier entries stale, and ApplyAndStore adds the prediction and then records the
 * finished block. Blocks must therefore arrive in coding order, neighbours first.
 */
#include "codec/intra_predictor.h"

#include <algorithm>

namespace pv::codec {

namespace {

// Integer division rounded to nearest, halves away from zero.
inline int64_t RoundedDiv(int64_t a, int64_t b) {
    // For example 30 / 4 gives (30 + 2) / 4 = 8, and -30 / 4 gives -8; plain division would
    // truncate both towards zero to 7 and -7.
    return (a >= 0 ? a + b / 2 : a - b / 2) / b;
}

}  // namespace

void IntraPredictor::Reset(int widthMb, int heightMb) {
    widthMb_ = std::max(widthMb, 0);
    heightMb_ = std::max(heightMb, 0);
    for (int p = 0; p < 3; ++p) {
        Plane& plane = planes_[p];
        plane.width = p == 0 ? 2 * widthMb_ : widthMb_;
        plane.height = p == 0 ? 2 * heightMb_ : heightMb_;
        const auto count = static_cast<std::size_t>(plane.width) * plane.height;
        plane.stamps.assign(count, 0);
        // The entries start out uninitialised. That holds because Find returns one only when its
        // stamp equals stamp_, and a matching stamp is written only together with the entry.
        plane.entries = std::make_unique_for_overwrite<Entry[]>(count);
    }
    stamp_ = 1;
}

void IntraPredictor::NewPicture() {
    // Raising the stamp drops every stored block at once without clearing the arrays.
    ++stamp_;
    packetStart_ = 0;
}

int IntraPredictor::Index(int plane, int bx, int by) const {
    const Plane& p = planes_[plane];
    if (bx < 0 || by < 0 || bx >= p.width || by >= p.height)
        return -1;
    return by * p.width + bx;
}

const IntraPredictor::Entry* IntraPredictor::Find(int plane, int bx, int by) const {
    const int index = Index(plane, bx, by);
    if (index < 0)
        return nullptr;
    const Plane& p = planes_[plane];
    const Entry* e = &p.entries[static_cast<std::size_t>(index)];
    // A block of this picture still counts as absent when its macroblock comes before the current
    // packet, so prediction does not cross a packet start.
    return p.stamps[static_cast<std::size_t>(index)] == stamp_ && e->macroblock >= packetStart_
               ? e
               : nullptr;
}

void IntraPredictor::Predict(int plane, int bx, int by, int quantiser, Direction direction,
                             int32_t predicted[8]) const {
    // The lower bound also keeps the division below from dividing by zero.
    const int q = std::clamp(quantiser, 1, 31);
    const bool left = direction == Direction::Left;
    const Entry* n = left ? Find(plane, bx - 1, by) : Find(plane, bx, by - 1);
    for (int i = 0; i < 8; ++i) {
        predicted[i] = 0;
        // Index 0 is the DC, which is not predicted here; a missing neighbour predicts 0
        // throughout.
        if (n == nullptr || i == 0)
            continue;
        const int64_t v = left ? n->column[i] : n->row[i];
        // Rescales to the current quantiser: a level of 5 stored at quantiser 6 predicts 8 at
        // quantiser 4 (30 / 4, rounded).
        const int64_t scaled = n->quantiser == q ? v : RoundedDiv(v * n->quantiser, q);
        // Levels stay well inside 32 bits: a level is at most 12 bits plus
        // one prediction of the same size.
        predicted[i] = static_cast<int32_t>(std::clamp<int64_t>(scaled, -(1 << 20), 1 << 20));
    }
}

void IntraPredictor::ApplyAndStore(int plane, int bx, int by, int quantiser, bool acPrediction,
                                   Direction direction, int32_t levels[64]) {
    if (acPrediction) {
        int32_t predicted[8];
        Predict(plane, bx, by, quantiser, direction, predicted);
        const bool left = direction == Direction::Left;
        for (int i = 1; i < 8; ++i) {
            int32_t& level = levels[left ? 8 * i : i];
            level = static_cast<int32_t>(
                std::clamp<int64_t>(int64_t{level} + predicted[i], -(1 << 20), 1 << 20));
        }
    }
    // Stored after the prediction is added, because the next block predicts from full levels, not
    // from differences.
    Store(plane, bx, by, quantiser, levels);
}

void IntraPredictor::Store(int plane, int bx, int by, int quantiser, const int32_t levels[64]) {
    const int index = Index(plane, bx, by);
    if (index < 0)
        return;
    planes_[plane].stamps[static_cast<std::size_t>(index)] = stamp_;
    Entry* e = &planes_[plane].entries[static_cast<std::size_t>(index)];
    // Luma has two blocks per macroblock each way: block (5, 3) in a picture 10 macroblocks wide
    // belongs to macroblock 1 * 10 + 2 = 12.
    e->macroblock = plane == 0 ? (by / 2) * widthMb_ + bx / 2 : by * widthMb_ + bx;
    e->quantiser = static_cast<int16_t>(std::clamp(quantiser, 1, 31));
    for (int i = 0; i < 8; ++i) {
        e->row[i] = levels[i];
        e->column[i] = levels[8 * i];
    }
}

}  // namespace pv::codec
