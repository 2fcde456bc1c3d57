#include "postfilter.h"

#include <algorithm>
#include <cstdlib>

namespace pv::codec {

namespace {

inline int At(const uint8_t* r0, std::ptrdiff_t across, std::ptrdiff_t along, int k, int c) {
    return r0[k * across + c * along];
}

void FlatGroup(uint8_t* r0, std::ptrdiff_t across, std::ptrdiff_t along, int first, int qp) {
    for (int c = first; c < first + 4; ++c) {
        if (std::abs(At(r0, across, along, 0, c) - At(r0, across, along, 7, c)) > 2 * qp)
            return;
    }
    for (int c = first; c < first + 4; ++c) {
        int s[16];
        const int rm1 = At(r0, across, along, -1, c);
        const int r8 = At(r0, across, along, 8, c);
        const int first0 = At(r0, across, along, 0, c);
        const int last7 = At(r0, across, along, 7, c);
        const int p0 = std::abs(rm1 - first0) <= qp ? rm1 : first0;
        const int p9 = std::abs(r8 - last7) <= qp ? r8 : last7;
        for (int k = 0; k < 4; ++k)
            s[k] = p0;
        for (int k = 0; k < 8; ++k)
            s[4 + k] = At(r0, across, along, k, c);
        for (int k = 12; k < 16; ++k)
            s[k] = p9;
        for (int k = 0; k < 8; ++k) {
            const int* w = s + k;  // w[4] is r_k
            const int sum =
                w[0] + w[1] + 2 * w[2] + 2 * w[3] + 4 * w[4] + 2 * w[5] + 2 * w[6] + w[7] + w[8];
            r0[k * across + c * along] = static_cast<uint8_t>(sum >> 4);
        }
    }
}

void DefaultColumn(uint8_t* r0, std::ptrdiff_t across, std::ptrdiff_t along, int c, int qp) {
    int r[8];
    for (int k = 0; k < 8; ++k)
        r[k] = At(r0, across, along, k, c);
    const int h = (r[3] - r[4]) / 2;
    if (h == 0)
        return;
    const int a0 = 2 * (r[5] - r[2]) + 5 * (r[3] - r[4]);
    const int a1 = 2 * (r[3] - r[0]) + 5 * (r[1] - r[2]);
    const int a2 = 2 * (r[7] - r[4]) + 5 * (r[5] - r[6]);
    const bool sameSign = (a0 < 0) == (h < 0);
    const int a = std::abs(a0) < 8 * qp && sameSign ? std::abs(a0) : 0;
    const int m = std::min({a, std::abs(a1), std::abs(a2)});
    int d = std::min((5 * (a - m)) >> 6, std::abs(h));
    if (h < 0)
        d = -d;
    r0[3 * across + c * along] = static_cast<uint8_t>(r[3] - d);
    r0[4 * across + c * along] = static_cast<uint8_t>(r[4] + d);
}

}  // namespace

void DeblockEdge(uint8_t* r0, std::ptrdiff_t across, std::ptrdiff_t along, int qp) {
    for (int first = 0; first < 8; first += 4) {
        int flat = 0;
        for (int c = first; c < first + 4; ++c) {
            for (int k = 0; k < 7; ++k) {
                if (std::abs(At(r0, across, along, k, c) - At(r0, across, along, k + 1, c)) <= 1) {
                    ++flat;
                }
            }
        }
        if (flat >= 16) {
            FlatGroup(r0, across, along, first, qp);
        } else {
            for (int c = first; c < first + 4; ++c)
                DefaultColumn(r0, across, along, c, qp);
        }
    }
}

void DeringArea(const PlaneRef& plane, int x, int y, int threshold) {
    // Snapshot of the area and its one-sample border (clamped to the plane).
    int v[10][10];
    bool above[10][10];
    for (int r = 0; r < 10; ++r) {
        const int yy = std::clamp(y - 1 + r, 0, plane.height - 1);
        for (int c = 0; c < 10; ++c) {
            const int xx = std::clamp(x - 1 + c, 0, plane.width - 1);
            v[r][c] = plane.data[yy * plane.stride + xx];
            above[r][c] = v[r][c] > threshold;
        }
    }
    for (int r = 1; r < 9; ++r) {
        for (int c = 1; c < 9; ++c) {
            const bool cls = above[r][c];
            bool uniform = true;
            for (int dr = -1; dr <= 1 && uniform; ++dr) {
                for (int dc = -1; dc <= 1; ++dc) {
                    if (above[r + dr][c + dc] != cls) {
                        uniform = false;
                        break;
                    }
                }
            }
            if (!uniform)
                continue;
            const int sum = v[r - 1][c - 1] + 2 * v[r - 1][c] + v[r - 1][c + 1] + 2 * v[r][c - 1] +
                            4 * v[r][c] + 2 * v[r][c + 1] + v[r + 1][c - 1] + 2 * v[r + 1][c] +
                            v[r + 1][c + 1];
            plane.data[(y - 1 + r) * plane.stride + (x - 1 + c)] = static_cast<uint8_t>(sum >> 4);
        }
    }
}

namespace {

struct AreaStats {
    int threshold;
    int range;
};

AreaStats Stats(const PlaneRef& plane, int x, int y) {
    int lo = 255;
    int hi = 0;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 8; ++c) {
            const int s = plane.data[(y + r) * plane.stride + x + c];
            lo = std::min(lo, s);
            hi = std::max(hi, s);
        }
    }
    return {(hi + lo) >> 1, hi - lo};
}

bool Inside(const PlaneRef& p, int x, int y, int w, int h) {
    return x >= 0 && y >= 0 && x + w <= p.width && y + h <= p.height;
}

void Dering(const PlaneRef& y, const PlaneRef& cb, const PlaneRef& cr, int column, int row,
            int filterB) {
    const int cx = 16 * column;
    const int cy = 16 * row;
    const int xs[4] = {cx - 8, cx, cx - 8, cx};
    const int ys[4] = {cy - 8, cy - 8, cy, cy};
    if (Inside(y, cx - 9, cy - 9, 18, 18)) {
        AreaStats stats[4];
        int best = 0;
        for (int i = 0; i < 4; ++i) {
            stats[i] = Stats(y, xs[i], ys[i]);
            if (stats[i].range > stats[best].range)
                best = i;
        }
        const int maxRange = stats[best].range;
        const int shared = stats[best].threshold;
        for (int i = 0; i < 4; ++i) {
            int threshold = stats[i].threshold;
            if (maxRange < 16) {
                threshold = 255;  // every sample in one class
            } else if (stats[i].range < 32 && maxRange >= 64) {
                threshold = shared;
            }
            DeringArea(y, xs[i], ys[i], threshold);
        }
    }
    if (filterB >= 3) {
        for (const PlaneRef* c : {&cb, &cr}) {
            const int x = 8 * column - 4;
            const int yy = 8 * row - 4;
            if (!Inside(*c, x - 1, yy - 1, 10, 10))
                continue;
            DeringArea(*c, x, yy, Stats(*c, x, yy).threshold);
        }
    }
}

}  // namespace

void PostFilterMacroblock(const PlaneRef& y, const PlaneRef& cb, const PlaneRef& cr, int column,
                          int row, int filterA, int filterB, int qp, const FilterRegion& region) {
    const int x = 16 * column;
    const int top = 16 * row;
    const int cxp = 8 * column;
    const int cyp = 8 * row;
    const bool hasLeft = column > region.x0;
    const bool hasAbove = row > region.y0;
    // Whole-macroblock bounds check: the filters read up to five samples
    // before an edge and four after it.
    if (!Inside(y, x, top, 16, 16) || !Inside(cb, cxp, cyp, 8, 8) || !Inside(cr, cxp, cyp, 8, 8)) {
        return;
    }
    if (filterA >= 1) {
        // Vertical edges: samples run across the edge horizontally.
        if (hasLeft)
            DeblockEdge(y.At(x - 4, top), 1, y.stride, qp);
        DeblockEdge(y.At(x + 4, top), 1, y.stride, qp);
        if (hasLeft)
            DeblockEdge(y.At(x - 4, top + 8), 1, y.stride, qp);
        DeblockEdge(y.At(x + 4, top + 8), 1, y.stride, qp);
        if (filterB >= 1 && hasLeft) {
            DeblockEdge(cb.At(cxp - 4, cyp), 1, cb.stride, qp);
            DeblockEdge(cr.At(cxp - 4, cyp), 1, cr.stride, qp);
        }
    }
    if (filterA >= 2) {
        if (hasAbove) {
            DeblockEdge(y.At(x, top - 4), y.stride, 1, qp);
            DeblockEdge(y.At(x + 8, top - 4), y.stride, 1, qp);
        }
        DeblockEdge(y.At(x, top + 4), y.stride, 1, qp);
        DeblockEdge(y.At(x + 8, top + 4), y.stride, 1, qp);
        if (filterB >= 2 && hasAbove) {
            DeblockEdge(cb.At(cxp, cyp - 4), cb.stride, 1, qp);
            DeblockEdge(cr.At(cxp, cyp - 4), cr.stride, 1, qp);
        }
    }
    if (filterA >= 3 && hasLeft && hasAbove)
        Dering(y, cb, cr, column, row, filterB);
}

}  // namespace pv::codec
