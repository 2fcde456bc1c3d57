#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "codec/postfilter.h"

namespace pv::codec {
namespace {

// A 10-row window across a horizontal edge, 8 samples wide: rows r-1..r8.
struct Window {
    uint8_t s[10][8];
    void Fill(int before, int after) {
        for (int r = 0; r < 10; ++r) {
            for (int c = 0; c < 8; ++c)
                s[r][c] = static_cast<uint8_t>(r < 5 ? before : after);
        }
    }
    uint8_t* R0() { return &s[1][0]; }
};

TEST(DeblockEdge, FlatAndStepEdges) {
    Window w;
    w.Fill(90, 90);
    DeblockEdge(w.R0(), 8, 1, 10);
    for (auto& row : w.s) {
        for (uint8_t v : row)
            EXPECT_EQ(v, 90);
    }
    // Step of 10 at QP 10: flat mode smooths r0..r7.
    w.Fill(100, 110);
    DeblockEdge(w.R0(), 8, 1, 10);
    EXPECT_EQ(w.s[1][0], (6 * 100 + 4 * 100 + 2 * 100 + 2 * 100 + 100 + 110) >> 4);
    EXPECT_GT(w.s[4][0], 100);  // r3 raised towards the step
    EXPECT_LT(w.s[5][0], 110);  // r4 lowered
    EXPECT_EQ(w.s[0][0], 100);  // context untouched
    EXPECT_EQ(w.s[9][0], 110);
    for (int r = 1; r < 8; ++r)
        EXPECT_LE(w.s[r][0], w.s[r + 1][0]);  // still monotone
    // Step of 100 at QP 4: flat by count, but |r0 - r7| > 2 QP: unchanged.
    w.Fill(50, 150);
    DeblockEdge(w.R0(), 8, 1, 4);
    for (int r = 0; r < 10; ++r)
        EXPECT_EQ(w.s[r][3], r < 5 ? 50 : 150);
}

TEST(DeblockEdge, DefaultModeMovesTheEdgePair) {
    // Textured sides (not flat) with a small step: default mode.
    Window w;
    for (int r = 0; r < 10; ++r) {
        for (int c = 0; c < 8; ++c)
            w.s[r][c] = static_cast<uint8_t>((r % 2) * 6 + (r >= 5 ? 16 : 0) + 60);
    }
    // r0..r7 = 66 60 66 60 | 82 76 82 76: h = -11, A0 = -90, |A1| = |A2| = 42
    // at QP 16: d = -min((5 * 48) >> 6, 11) = -3.
    DeblockEdge(w.R0(), 8, 1, 16);
    EXPECT_EQ(w.s[4][0], 63);
    EXPECT_EQ(w.s[5][0], 79);
    EXPECT_EQ(w.s[0][0], 60);
}

TEST(DeblockEdge, FastPathEqualsScalarInBothDirections) {
    std::mt19937 rng(11);
    for (int n = 0; n < 20000; ++n) {
        // 12 x 12 samples: mostly flat areas with a step and some noise, so
        // that both modes and every branch are taken.
        uint8_t a[144];
        const int base = static_cast<int>(rng() % 256);
        const int step = static_cast<int>(rng() % 41) - 20;
        const int noise = static_cast<int>(rng() % 4);
        for (int r = 0; r < 12; ++r) {
            for (int c = 0; c < 12; ++c) {
                const int across = (n & 1) != 0 ? r : c;
                int v = base + (across >= 6 ? step : 0) +
                        (noise != 0 ? static_cast<int>(rng() % (2 * noise + 1)) - noise : 0);
                if (n % 7 == 0)
                    v = static_cast<int>(rng() % 256);
                a[r * 12 + c] = static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
        }
        uint8_t b[144];
        std::copy(a, a + 144, b);
        const int qp = 1 + static_cast<int>(rng() % 31);
        if ((n & 1) != 0) {
            DeblockEdge(&a[2 * 12 + 2], 12, 1, qp);  // horizontal edge between rows 5 and 6
            DeblockEdgeScalar(&b[2 * 12 + 2], 12, 1, qp);
        } else {
            DeblockEdge(&a[2 * 12 + 2], 1, 12, qp);  // vertical edge between columns 5 and 6
            DeblockEdgeScalar(&b[2 * 12 + 2], 1, 12, qp);
        }
        ASSERT_TRUE(std::equal(a, a + 144, b)) << "case " << n << " qp " << qp;
    }
}

// The kernel sets this build and processor run: the portable one and the
// SIMD ones the macroblock filter may choose.
std::vector<const DeblockKernels*> KernelSets() {
    std::vector<const DeblockKernels*> sets = {&PortableDeblockKernels()};
    for (const DeblockKernels* simd : {Sse2DeblockKernels(), Avx2DeblockKernels()}) {
        if (simd != nullptr)
            sets.push_back(simd);
    }
    return sets;
}

// Every kernel of every set against the portable single-edge filter applied
// edge by edge, on random 40 x 24 areas: steps across and along the edges at
// random places, noise, pure noise, every QP. The two edges of a call lie
// apart (as the macroblock filter's do: upper and lower lines, left and right
// columns, or the two chrominance planes), and the pairs' second edge reads
// what the first wrote.
TEST(DeblockKernels, EveryKernelEqualsTheScalarFilterEdgeByEdge) {
    constexpr int kWidth = 40;
    constexpr int kHeight = 24;
    enum Kind { kVertical, kVerticalPairs, kHorizontal };
    struct Case {
        Kind kind;
        int firstX, firstY, secondX, secondY;  // r0 of each edge
    };
    const Case cases[] = {
        {kVertical, 4, 0, 22, 9},        // r-1..r8: columns 3..12 and 21..30
        {kVertical, 20, 8, 21, 16},      // neighbouring columns, other lines
        {kVerticalPairs, 2, 0, 20, 8},   // columns 1..18 and 19..36
        {kVerticalPairs, 22, 16, 2, 3},  // second above and left of the first
        {kHorizontal, 3, 1, 12, 5},      // rows 0..9 and 4..13, other columns
        {kHorizontal, 24, 13, 16, 13},   // side by side, as a macroblock's halves
    };
    std::mt19937 rng(23);
    for (const DeblockKernels* set : KernelSets()) {
        for (const Case& tc : cases) {
            for (int n = 0; n < 4000; ++n) {
                std::vector<uint8_t> a(kWidth * kHeight);
                const int base = static_cast<int>(rng() % 256);
                const int cutX = static_cast<int>(rng() % kWidth);
                const int cutX2 = static_cast<int>(rng() % kWidth);
                const int cutY = static_cast<int>(rng() % kHeight);
                const int stepX = static_cast<int>(rng() % 41) - 20;
                const int stepX2 = static_cast<int>(rng() % 41) - 20;
                const int stepY = static_cast<int>(rng() % 41) - 20;
                const int noise = static_cast<int>(rng() % 4);
                for (int r = 0; r < kHeight; ++r) {
                    for (int c = 0; c < kWidth; ++c) {
                        int v =
                            base + (c >= cutX ? stepX : 0) + (c >= cutX2 ? stepX2 : 0) +
                            (r >= cutY ? stepY : 0) +
                            (noise != 0 ? static_cast<int>(rng() % (2 * noise + 1)) - noise : 0);
                        if (n % 7 == 0)
                            v = static_cast<int>(rng() % 256);
                        a[static_cast<std::size_t>(r * kWidth + c)] =
                            static_cast<uint8_t>(std::clamp(v, 0, 255));
                    }
                }
                std::vector<uint8_t> b = a;
                const int qp = n % 50 == 0 ? 0 : 1 + static_cast<int>(rng() % 31);
                uint8_t* first = &a[static_cast<std::size_t>(tc.firstY * kWidth + tc.firstX)];
                uint8_t* second = &a[static_cast<std::size_t>(tc.secondY * kWidth + tc.secondX)];
                uint8_t* scalarFirst = &b[static_cast<std::size_t>(tc.firstY * kWidth + tc.firstX)];
                uint8_t* scalarSecond =
                    &b[static_cast<std::size_t>(tc.secondY * kWidth + tc.secondX)];
                switch (tc.kind) {
                    case kVertical:
                        set->verticalEdges(first, second, kWidth, qp);
                        DeblockEdgeScalar(scalarFirst, 1, kWidth, qp);
                        DeblockEdgeScalar(scalarSecond, 1, kWidth, qp);
                        break;
                    case kVerticalPairs:
                        set->verticalEdgePairs(first, second, kWidth, qp);
                        for (uint8_t* r0 : {scalarFirst, scalarSecond}) {
                            DeblockEdgeScalar(r0, 1, kWidth, qp);
                            DeblockEdgeScalar(r0 + 8, 1, kWidth, qp);
                        }
                        break;
                    case kHorizontal:
                        set->horizontalEdges(first, second, kWidth, qp);
                        DeblockEdgeScalar(scalarFirst, kWidth, 1, qp);
                        DeblockEdgeScalar(scalarSecond, kWidth, 1, qp);
                        break;
                }
                ASSERT_EQ(a, b) << set->name << " kind " << tc.kind << " edges at " << tc.firstX
                                << "," << tc.firstY << " and " << tc.secondX << "," << tc.secondY
                                << " case " << n << " qp " << qp;
            }
        }
    }
}

// Every set's whole-macroblock kernel against the portable filter applied
// edge by edge in the macroblock filter's order, for every level pair and
// with and without the left and upper neighbours. The macroblock lies in
// the lower right corner of 2 x 2 macroblock planes, each plane in a buffer
// of its own, so that a read past the last sample is caught by the address
// checker; the content has flat areas with a little noise (the flat mode),
// steps (the default mode) and pure noise.
TEST(DeblockKernels, MacroblockKernelEqualsTheEdgeByEdgeFilter) {
    constexpr int kLuma = 32;
    constexpr int kChroma = 16;
    std::mt19937 rng(41);
    const auto fill = [&rng](std::vector<uint8_t>& plane, int size) {
        const int base = static_cast<int>(rng() % 256);
        const int cutX = static_cast<int>(rng() % size);
        const int cutY = static_cast<int>(rng() % size);
        const int stepX = static_cast<int>(rng() % 41) - 20;
        const int stepY = static_cast<int>(rng() % 41) - 20;
        const int noise = static_cast<int>(rng() % 3);
        const bool pureNoise = rng() % 7 == 0;
        for (int r = 0; r < size; ++r) {
            for (int c = 0; c < size; ++c) {
                int v = base + (c >= cutX ? stepX : 0) + (r >= cutY ? stepY : 0) +
                        (noise != 0 ? static_cast<int>(rng() % (2 * noise + 1)) - noise : 0);
                if (pureNoise)
                    v = static_cast<int>(rng() % 256);
                plane[static_cast<std::size_t>(r * size + c)] =
                    static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
        }
    };
    // The portable single-edge filter in the macroblock filter's order.
    const auto edgeByEdge = [](const MacroblockEdges& mb) {
        const std::ptrdiff_t ys = mb.lumaStride;
        const std::ptrdiff_t cs = mb.chromaStride;
        if (mb.lumaLevel >= 1) {
            for (int line : {0, 8}) {
                if (mb.hasLeft)
                    DeblockEdgeScalar(mb.y + line * ys - 4, 1, ys, mb.qp);
                DeblockEdgeScalar(mb.y + line * ys + 4, 1, ys, mb.qp);
            }
            if (mb.chromaLevel >= 1 && mb.hasLeft) {
                DeblockEdgeScalar(mb.cb - 4, 1, cs, mb.qp);
                DeblockEdgeScalar(mb.cr - 4, 1, cs, mb.qp);
            }
        }
        if (mb.lumaLevel >= 2) {
            for (int line : {-4, 4}) {
                if (line < 0 && !mb.hasAbove)
                    continue;
                DeblockEdgeScalar(mb.y + line * ys, ys, 1, mb.qp);
                DeblockEdgeScalar(mb.y + line * ys + 8, ys, 1, mb.qp);
            }
            if (mb.chromaLevel >= 2 && mb.hasAbove) {
                DeblockEdgeScalar(mb.cb - 4 * cs, cs, 1, mb.qp);
                DeblockEdgeScalar(mb.cr - 4 * cs, cs, 1, mb.qp);
            }
        }
    };
    for (const DeblockKernels* set : KernelSets()) {
        for (int n = 0; n < 6000; ++n) {
            std::vector<uint8_t> y(kLuma * kLuma), cb(kChroma * kChroma), cr(kChroma * kChroma);
            fill(y, kLuma);
            fill(cb, kChroma);
            fill(cr, kChroma);
            auto expectedY = y;
            auto expectedCb = cb;
            auto expectedCr = cr;
            const int levels = n % 6;  // luma 1..2 by chroma 0..2
            const int qp = n % 50 == 0 ? 0 : 1 + static_cast<int>(rng() % 31);
            MacroblockEdges mb{.y = &y[16 * kLuma + 16],
                               .lumaStride = kLuma,
                               .cb = &cb[8 * kChroma + 8],
                               .cr = &cr[8 * kChroma + 8],
                               .chromaStride = kChroma,
                               .qp = qp,
                               .lumaLevel = 1 + levels / 3,
                               .chromaLevel = levels % 3,
                               .hasLeft = (n / 6) % 2 == 0,
                               .hasAbove = (n / 12) % 2 == 0};
            set->macroblock(mb);
            mb.y = &expectedY[16 * kLuma + 16];
            mb.cb = &expectedCb[8 * kChroma + 8];
            mb.cr = &expectedCr[8 * kChroma + 8];
            edgeByEdge(mb);
            ASSERT_EQ(y, expectedY) << set->name << " case " << n << " qp " << qp;
            ASSERT_EQ(cb, expectedCb) << set->name << " case " << n << " qp " << qp;
            ASSERT_EQ(cr, expectedCr) << set->name << " case " << n << " qp " << qp;
        }
    }
}

// The deringing of an area against its portable version on random planes:
// smooth areas with a few edges (so both classes and mixed neighbourhoods
// occur), pure noise, and the thresholds a caller gives (one class for
// every sample at 255, out-of-range values), even planes (which the fast
// path leaves alone) and even planes with one differing sample anywhere,
// border included. The area lies at every position of a 12 x 12 plane, so
// border samples and the scalar path's clamps at the plane's edges come into
// play.
TEST(DeringArea, FastPathEqualsScalar) {
    std::mt19937 rng(31);
    constexpr int kSize = 12;
    for (int n = 0; n < 20000; ++n) {
        std::vector<uint8_t> a(kSize * kSize);
        const int base = static_cast<int>(rng() % 256);
        const int edge = static_cast<int>(rng() % 120) - 60;
        const int cut = static_cast<int>(rng() % kSize);
        for (int r = 0; r < kSize; ++r) {
            for (int c = 0; c < kSize; ++c) {
                int v = base + (c + r / 2 >= cut ? edge : 0) + static_cast<int>(rng() % 5) - 2;
                if (n % 5 == 0)
                    v = static_cast<int>(rng() % 256);
                if (n % 5 == 1 || n % 5 == 3)
                    v = base;
                a[static_cast<std::size_t>(r * kSize + c)] =
                    static_cast<uint8_t>(std::clamp(v, 0, 255));
            }
        }
        if (n % 5 == 3) {
            const auto odd = static_cast<std::size_t>(rng() % (kSize * kSize));
            a[odd] = static_cast<uint8_t>(base + 1 + static_cast<int>(rng() % 255));
        }
        std::vector<uint8_t> b = a;
        const int x = static_cast<int>(rng() % 5);  // 0..4: 0 needs the clamp
        const int y = static_cast<int>(rng() % 5);
        const int thresholds[] = {base + edge / 2, 255, 0, -3, 300, static_cast<int>(rng() % 256)};
        const int threshold = thresholds[n % 6];
        DeringArea({a.data(), kSize, kSize, kSize}, x, y, threshold);
        DeringAreaScalar({b.data(), kSize, kSize, kSize}, x, y, threshold);
        ASSERT_EQ(a, b) << "case " << n << " at " << x << "," << y << " threshold " << threshold;
    }
}

struct Picture {
    int widthMb, heightMb;
    std::vector<uint8_t> y, cb, cr;
    Picture(int w, int h)
        : widthMb(w), heightMb(h), y(w * h * 256), cb(w * h * 64), cr(w * h * 64) {}
    PlaneRef Y() { return {y.data(), widthMb * 16, widthMb * 16, heightMb * 16}; }
    PlaneRef Cb() { return {cb.data(), widthMb * 8, widthMb * 8, heightMb * 8}; }
    PlaneRef Cr() { return {cr.data(), widthMb * 8, widthMb * 8, heightMb * 8}; }
    // Blocks of alternating flat values: every block edge is a small step.
    void Checker() {
        for (int r = 0; r < heightMb * 16; ++r) {
            for (int c = 0; c < widthMb * 16; ++c) {
                y[r * widthMb * 16 + c] =
                    static_cast<uint8_t>((((r / 8) + (c / 8)) & 1) != 0 ? 110 : 100);
            }
        }
        for (int r = 0; r < heightMb * 8; ++r) {
            for (int c = 0; c < widthMb * 8; ++c) {
                const uint8_t v = static_cast<uint8_t>((((r / 8) + (c / 8)) & 1) != 0 ? 110 : 100);
                cb[r * widthMb * 8 + c] = v;
                cr[r * widthMb * 8 + c] = v;
            }
        }
    }
};

TEST(PostFilterMacroblock, ModeOneFiltersOnlyLuminanceVerticalEdges) {
    Picture p(2, 2);
    p.Checker();
    const auto y0 = p.y;
    const auto cb0 = p.cb;
    const FilterRegion region{0, 1, 0, 1};
    PostFilterMacroblock(p.Y(), p.Cb(), p.Cr(), 1, 1, 1, 0, 10, region);
    EXPECT_EQ(p.cb, cb0);
    // Samples next to a vertical edge changed, but along a horizontal edge
    // away from vertical edges nothing changed in the column direction.
    const int stride = 32;
    EXPECT_NE(p.y[16 * stride + 15], y0[16 * stride + 15]);  // left edge of the macroblock
    EXPECT_NE(p.y[16 * stride + 24], y0[16 * stride + 24]);  // internal vertical edge
    for (int r = 16; r < 24; ++r)
        EXPECT_EQ(p.y[r * stride + 20], p.y[16 * stride + 20]);
}

TEST(PostFilterMacroblock, RegionBorderKeepsOuterEdges) {
    Picture p(2, 2);
    p.Checker();
    const auto y0 = p.y;
    const FilterRegion region{1, 1, 1, 1};
    PostFilterMacroblock(p.Y(), p.Cb(), p.Cr(), 1, 1, 2, 2, 10, region);
    const int stride = 32;
    // Left of the region border (column 15) and above it (row 15) untouched.
    for (int r = 0; r < 32; ++r)
        EXPECT_EQ(p.y[r * stride + 15], y0[r * stride + 15]);
    for (int c = 0; c < 32; ++c)
        EXPECT_EQ(p.y[15 * stride + c], y0[15 * stride + c]);
    // Internal edges filtered.
    EXPECT_NE(p.y[16 * stride + 23], y0[16 * stride + 23]);
    EXPECT_NE(p.y[23 * stride + 16], y0[23 * stride + 16]);
}

TEST(PostFilterMacroblock, DeringingSmoothsUniformNeighbourhoods) {
    Picture p(2, 2);
    // Low range: every sample in one class, smoothed with the 3 x 3 kernel.
    for (int r = 0; r < 32; ++r) {
        for (int c = 0; c < 32; ++c)
            p.y[r * 32 + c] = static_cast<uint8_t>(100 + ((r * 7 + c * 3) % 5));
    }
    std::fill(p.cb.begin(), p.cb.end(), 128);
    std::fill(p.cr.begin(), p.cr.end(), 128);
    const auto y0 = p.y;
    const FilterRegion region{0, 1, 0, 1};
    PostFilterMacroblock(p.Y(), p.Cb(), p.Cr(), 1, 1, 3, 3, 2, region);
    EXPECT_NE(p.y, y0);
    for (uint8_t v : p.cb)
        EXPECT_EQ(v, 128);  // flat chroma stays flat
}

}  // namespace
}  // namespace pv::codec
