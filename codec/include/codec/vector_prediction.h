// Motion vector prediction of P-picture macroblocks (ISO/IEC 14496-2 7.6.5):
// the componentwise median of the left, above and above-right candidates,
// shared by the stream reader and the MPEG-4 writer.
#pragma once

#include <algorithm>

#include "codec/records.h"

namespace pv::codec {

struct VectorCandidate {
    int x = 0;
    int y = 0;
    bool valid = false;
};

inline int Median(int a, int b, int c) {
    return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// A neighbour's vector of one luminance block; invalid outside the picture
// (null). Intra and skipped neighbours hold zero vectors.
inline VectorCandidate CandidateOf(const MacroblockRecord* mb, int block) {
    if (mb == nullptr) {
        return {};
    }
    return VectorCandidate{mb->vectorX[block], mb->vectorY[block], true};
}

// Predictor of luminance block `block` (0 for a one-vector macroblock) of
// `mb`, whose vectors of the blocks before `block` are already set. An
// invalid candidate counts as zero, two invalid ones take the valid one's
// value, three give zero.
inline void PredictVector(const MacroblockRecord* left, const MacroblockRecord* above,
                          const MacroblockRecord* aboveRight, const MacroblockRecord& mb, int block,
                          int* px, int* py, VectorCandidate (*used)[3] = nullptr) {
    const VectorCandidate self0{mb.vectorX[0], mb.vectorY[0], true};
    const VectorCandidate self1{mb.vectorX[1], mb.vectorY[1], true};
    const VectorCandidate self2{mb.vectorX[2], mb.vectorY[2], true};
    VectorCandidate c[3];
    switch (block) {
        case 0:
            c[0] = CandidateOf(left, 1);
            c[1] = CandidateOf(above, 2);
            c[2] = CandidateOf(aboveRight, 2);
            break;
        case 1:
            c[0] = self0;
            c[1] = CandidateOf(above, 3);
            c[2] = CandidateOf(aboveRight, 2);
            break;
        case 2:
            c[0] = CandidateOf(left, 3);
            c[1] = self0;
            c[2] = self1;
            break;
        default:
            c[0] = self2;
            c[1] = self0;
            c[2] = self1;
            break;
    }
    if (used != nullptr) {
        std::copy(std::begin(c), std::end(c), *used);
    }
    const int invalid = !c[0].valid + !c[1].valid + !c[2].valid;
    if (invalid == 3) {
        *px = *py = 0;
    } else if (invalid == 2) {
        for (const auto& k : c) {
            if (k.valid) {
                *px = k.x;
                *py = k.y;
            }
        }
    } else {
        *px = Median(c[0].x, c[1].x, c[2].x);
        *py = Median(c[0].y, c[1].y, c[2].y);
    }
}

}  // namespace pv::codec
