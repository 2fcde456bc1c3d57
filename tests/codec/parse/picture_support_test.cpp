// The frame store.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <numeric>
#include <vector>

#include "codec/frame_store.h"

namespace pv::codec {
namespace {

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

TEST(FrameStoreTest, RepeatsIntoABottomUpSurface) {
    FrameStore store(1, 1, 1);  // packed 4:2:2: 32 bytes a row, 16 lines
    std::vector<uint8_t> picture(32 * 16);
    std::iota(picture.begin(), picture.end(), 0);
    store.Submit(1.0, picture.data(), 32);
    // A negative pitch walks up from the last row: the first picture row
    // lands at the bottom.
    std::vector<uint8_t> surface(40 * 16, 0);
    uint8_t* lastRow = surface.data() + 15 * 40;
    EXPECT_EQ(store.RepeatLast(lastRow, -40), lastRow);
    for (int y = 0; y < 16; ++y) {
        EXPECT_EQ(std::memcmp(&surface[(15 - y) * 40], &picture[y * 32], 32), 0) << y;
        EXPECT_EQ(surface[(15 - y) * 40 + 32], 0);
    }
}

}  // namespace
}  // namespace pv::codec
