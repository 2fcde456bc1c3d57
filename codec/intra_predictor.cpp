#include "codec/intra_predictor.h"

#include <algorithm>

namespace pv::codec {

namespace {

// Integer division rounded to nearest, halves away from zero.
inline int64_t RoundedDiv(int64_t a, int64_t b) {
    return (a >= 0 ? a + b / 2 : a - b / 2) / b;
}

}  // namespace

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

void IntraPredictor::Predict(int plane, int bx, int by, int quantiser, Direction direction,
                             int32_t predicted[8]) const {
    const int q = std::clamp(quantiser, 1, 31);
    const bool left = direction == Direction::Left;
    const Entry* n = left ? Find(plane, bx - 1, by) : Find(plane, bx, by - 1);
    for (int i = 0; i < 8; ++i) {
        predicted[i] = 0;
        if (n == nullptr || i == 0)
            continue;
        const int64_t v = left ? n->column[i] : n->row[i];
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
    Store(plane, bx, by, quantiser, levels);
}

void IntraPredictor::Store(int plane, int bx, int by, int quantiser, const int32_t levels[64]) {
    Entry* e = Slot(plane, bx, by);
    if (e == nullptr)
        return;
    e->stamp = stamp_;
    e->macroblock = plane == 0 ? (by / 2) * widthMb_ + bx / 2 : by * widthMb_ + bx;
    e->quantiser = static_cast<int16_t>(std::clamp(quantiser, 1, 31));
    for (int i = 0; i < 8; ++i) {
        e->row[i] = levels[i];
        e->column[i] = levels[8 * i];
    }
}

}  // namespace pv::codec
