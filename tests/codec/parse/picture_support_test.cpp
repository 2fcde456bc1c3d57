// Dequantisation tables, the frame store and the copy routines.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <numeric>
#include <vector>

#include "codec/frame_store.h"
#include "codec/quant_tables.h"

namespace pv::codec {
namespace {

constexpr double kC0 = 0.70710679;
constexpr double kC1 = 0.98078528;

TEST(QuantTablesTest, StaticTablesFoldTheDctScaleIntoEachQuantiser) {
    const auto& t = StaticQuantTables();
    EXPECT_EQ(t[128 + 0], 524288);  // intra q1, default matrix entry 8
    EXPECT_EQ(t[128 + 64 + 0], static_cast<int32_t>(16 * kC0 * kC0 * 131072));
    // Intra q3 position 9 (row 1, column 1): default weight 16.
    EXPECT_EQ(t[3 * 128 + 9], static_cast<int32_t>(16 * 3 * kC1 * kC1 * 131072));
    // The default matrix is held transposed: position 1 (row 0, column 1)
    // takes entry 8 (row 1, column 0) = 16, position 8 takes entry 1 = 16,
    // position 2 takes entry 16 = 19.
    EXPECT_EQ(t[128 + 2], static_cast<int32_t>(19 * 1 * kC0 * 0.92387953 * 131072));
    // Slot 0: the dc_scaler tables x 2^19.
    EXPECT_EQ(t[5], 10 << 19);
    EXPECT_EQ(t[32 + 5], 9 << 19);
    EXPECT_EQ(t[64 + 17], 8 << 19);
}

TEST(QuantTablesTest, OwnTablesTakeTheStreamMatricesTransposed) {
    std::array<uint8_t, 64> intra{};
    std::array<uint8_t, 64> inter{};
    std::iota(intra.begin(), intra.end(), 1);
    inter.fill(30);
    QuantTableSet t{};
    BuildQuantTables(t, intra, inter);
    for (int j = 0; j < 8; ++j) {
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(t[8 * j + k], intra[8 * k + j]);
        }
    }
    EXPECT_EQ(t[64], 30);
    EXPECT_EQ(t[2 * 128 + 9], static_cast<int32_t>(t[9] * 2 * kC1 * kC1 * 131072));
    EXPECT_EQ(t[2 * 128 + 64 + 9], static_cast<int32_t>(30 * 2 * kC1 * kC1 * 131072));

    QuantTableSet flat{};
    BuildQuantTables(flat, {}, inter);  // no intra matrix: 16 throughout
    EXPECT_EQ(flat[0], 16);
    EXPECT_EQ(flat[63], 16);
}

TEST(DequantiserTest, IntraAndInterTablesByFormat) {
    const int32_t dc[6] = {1, 2, 3, 4, 1, 1};
    int32_t dcOut[6];
    int32_t kind = -1;
    const auto& shared = StaticQuantTables();

    // Format 4 without matrices: flat weighting 16, the MPEG-4 dc_scaler.
    const Dequantiser mpeg4(4, {}, {});
    const int32_t* t = mpeg4.GetTables(dcOut, dc, 5, 0x01, &kind);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(dcOut[0], 10 * 8);
    EXPECT_EQ(dcOut[3], 4 * 10 * 8);
    EXPECT_EQ(dcOut[4], 9 * 8);
    EXPECT_EQ(t, shared.data() + 64 + 5 * 128);
    EXPECT_EQ(t[0], static_cast<int32_t>(16 * 5 * kC0 * kC0 * 131072));

    // Formats 0 and 1: default MPEG intra matrix, DC multiplier 64.
    for (int format : {0, 1}) {
        const Dequantiser mpeg(format, {}, {});
        for (int q : {1, 7, 31}) {
            t = mpeg.GetTables(dcOut, dc, q, 0x11, &kind);
            EXPECT_EQ(kind, 0);
            EXPECT_EQ(dcOut[0], 64);
            EXPECT_EQ(dcOut[5], 64);
            EXPECT_EQ(t, shared.data() + q * 128);
        }
    }

    // Non-intra: no DC, the non-intra half.
    t = mpeg4.GetTables(dcOut, dc, 7, 0x08, &kind);
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(dcOut[0], 0);
    EXPECT_EQ(t, shared.data() + 64 + 7 * 128);

    // Quantisers outside 0..31 are clamped, never read outside the tables.
    EXPECT_EQ(mpeg4.GetTables(dcOut, dc, -3, 0x08, &kind), shared.data() + 64);
    EXPECT_EQ(mpeg4.GetTables(dcOut, dc, 99, 0x08, &kind), shared.data() + 64 + 31 * 128);
}

TEST(DequantiserTest, StreamMatricesGiveOwnTables) {
    std::array<uint8_t, 64> intra{};
    std::array<uint8_t, 64> inter{};
    intra.fill(20);
    inter.fill(30);
    const Dequantiser d(4, intra, inter);
    const int32_t dc[6] = {1, 1, 1, 1, 1, 1};
    int32_t dcOut[6];
    int32_t kind = -1;
    const int32_t* ti = d.GetTables(dcOut, dc, 2, 0x01, &kind);
    EXPECT_EQ(ti[9], static_cast<int32_t>(20 * 2 * kC1 * kC1 * 131072));
    EXPECT_EQ(dcOut[0], 8 * 8);  // quantiser 2: dc_scaler 8
    const int32_t* tn = d.GetTables(dcOut, dc, 2, 0x00, &kind);
    EXPECT_EQ(tn - ti, 64);
    EXPECT_EQ(tn[9], static_cast<int32_t>(30 * 2 * kC1 * kC1 * 131072));
}

TEST(FrameStoreTest, RepeatsTheLastPicture) {
    FrameStore store(2, 1, 20);  // 32-bit bottom-up: 128 bytes a row, 16 lines
    EXPECT_EQ(store.rowBytes(), 128);
    EXPECT_EQ(store.lines(), 16);
    std::vector<uint8_t> a(140 * 16);
    std::vector<uint8_t> b(130 * 16, 0);
    std::iota(a.begin(), a.end(), 0);
    EXPECT_EQ(store.RepeatLast(b.data(), 130), nullptr);  // nothing yet

    EXPECT_EQ(store.Submit(7.0, a.data(), 140), a.data());
    double ticks = 0;
    EXPECT_EQ(store.GetOutput(&ticks), a.data());
    EXPECT_EQ(ticks, 7.0);
    EXPECT_EQ(store.RepeatLast(nullptr, 130), nullptr);
    EXPECT_EQ(store.RepeatLast(a.data(), 140), a.data());  // same surface: no copy
    EXPECT_EQ(store.RepeatLast(b.data(), 130), b.data());
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(std::memcmp(&b[y * 130], &a[y * 140], 128), 0) << y;
        EXPECT_EQ(b[y * 130 + 128], 0);
    }
    EXPECT_EQ(store.RepeatLast(b.data(), 100), nullptr);  // rows would overlap
}

TEST(CopyRoutinesTest, CopyBlockMovesTowardsLowerAddresses) {
    for (size_t count : {0u, 3u, 64u, 67u, 130u, 200u}) {
        std::vector<uint8_t> buffer(300);
        std::iota(buffer.begin(), buffer.end(), 0);
        std::vector<uint8_t> expected = buffer;
        std::memmove(expected.data(), expected.data() + 10, count);
        EXPECT_EQ(CopyBlock(buffer.data(), buffer.data() + 10, count), count);
        EXPECT_EQ(buffer, expected) << count;
    }
}

TEST(CopyRoutinesTest, CopyRectWithNegativePitch) {
    std::vector<uint8_t> src(4 * 3);
    std::iota(src.begin(), src.end(), 1);
    std::vector<uint8_t> dst(5 * 3, 0);
    // Bottom-up destination: the first source row lands in the last row.
    CopyRect(dst.data() + 2 * 5, -5, src.data(), 4, 4, 3);
    EXPECT_EQ(dst[10], 1);
    EXPECT_EQ(dst[0], 9);
    EXPECT_EQ(dst[4], 0);
}

}  // namespace
}  // namespace pv::codec
