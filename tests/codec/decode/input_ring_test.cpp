/*
 * Checks the position arithmetic of the input ring and of the queue of picture starts, on small
 * cases whose results can be worked out by hand. Each test builds its own objects and sets them up
 * itself, so nothing carries over between tests. The wrap case follows the order the ring needs:
 * ask for room, append, then wrap with the newest picture's start, whose data moves to byte 0.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codec/input_ring.h"
#include "codec/picture_queue.h"

namespace pv::codec {
namespace {

TEST(PictureQueue, CountRule) {
    PictureQueue q;
    EXPECT_EQ(q.Count(), 0);
    q.Restart(40);
    EXPECT_EQ(q.Count(), 0);
    EXPECT_EQ(q.Oldest().start, 40U);
    q.Push(40, 0);
    EXPECT_EQ(q.Count(), 1);
    q.Push(90, 1);
    q.Push(120, 2);
    EXPECT_EQ(q.Count(), 3);
    q.Advance();
    EXPECT_EQ(q.Count(), 2);
    EXPECT_EQ(q.Oldest().start, 90U);
    // Three pushes and three advances leave the count at 64 rather than 0, so a zero count, as
    // seen after Restart, cannot be used to detect a queue that has been drained.
    q.Advance();
    q.Advance();
    EXPECT_EQ(q.Count(), 64);  // an emptied queue reads as full
    PictureQueue full;
    full.Restart(0);
    for (int i = 0; i < 64; ++i)
        full.Push(static_cast<std::size_t>(i), 0);
    EXPECT_EQ(full.Count(), 64);
    full.Advance();
    EXPECT_EQ(full.Count(), 63);
    full.Push(99, 1);  // wraps to entry 0
    EXPECT_EQ(full.WriteIndex(), 0);
    EXPECT_EQ(full.Count(), 64);
}

TEST(InputRing, PushSizesAndFill) {
    InputRing ring;
    EXPECT_DOUBLE_EQ(ring.FillMegabytes(), 0.0);
    ring.Allocate();
    std::vector<uint8_t> big(InputRing::kMaxPush + 1, 1);
    EXPECT_FALSE(ring.HasRoom(big.size(), std::nullopt));
    EXPECT_FALSE(ring.HasRoom(0, std::nullopt));
    EXPECT_TRUE(ring.HasRoom(InputRing::kMaxPush, std::nullopt));
    ring.Append(big.data(), InputRing::kMaxPush);
    // Fill is in units of 1,048,576 bytes and a full push is 131,072 bytes, hence 0.125.
    EXPECT_DOUBLE_EQ(ring.FillMegabytes(), 0.125);
    EXPECT_FALSE(ring.AppendUnsynced(big.data(), big.size()));
}

TEST(InputRing, WrapsPastTheLimitWhenTheNewestPictureFits) {
    InputRing ring;
    ring.Allocate();
    std::vector<uint8_t> chunk(InputRing::kMaxPush);
    for (std::size_t i = 0; i < chunk.size(); ++i)
        chunk[i] = static_cast<uint8_t>(i * 7);
    for (int i = 0; i < 7; ++i)
        ring.Append(chunk.data(), chunk.size());  // 917,504 = limit
    ASSERT_EQ(ring.WritePosition(), InputRing::kLimit);
    // Newest picture starts 1000 bytes before the end; the reader is far in.
    const std::size_t newest = InputRing::kLimit - 1000;
    // The reader stands at 716,504. Wrapping puts the picture's 1,000 bytes and the 5,000 new ones
    // at 0 to 5,999, below the reader, so the push is accepted although the write position is
    // already at the limit.
    ring.SetReadPosition(newest - 200000);
    EXPECT_TRUE(ring.HasRoom(5000, newest));
    // Without a queued picture there is nothing to move: refused.
    EXPECT_FALSE(ring.HasRoom(5000, std::nullopt));
    ring.Append(chunk.data(), 5000);
    const std::size_t moved = ring.WrapIfPastLimit(newest);
    EXPECT_EQ(moved, newest);
    EXPECT_EQ(ring.WritePosition(), 6000U);
    EXPECT_TRUE(ring.Wrapped());
    EXPECT_EQ(ring.Data()[1000], chunk[0]);  // the pushed bytes follow the moved picture
    // Wrapped: new data must stay below the read position and the limit.
    EXPECT_TRUE(ring.HasRoom(1000, 0));
    EXPECT_FALSE(ring.HasRoom(ring.ReadPosition(), 0));
    const double fill = ring.FillMegabytes();
    EXPECT_NEAR(fill, (6000.0 + 1048576.0 - static_cast<double>(ring.ReadPosition())) / 1048576.0,
                1e-12);
    // Reader too close: the newest picture would not fit below it.
    InputRing tight;
    tight.Allocate();
    for (int i = 0; i < 7; ++i)
        tight.Append(chunk.data(), chunk.size());
    tight.SetReadPosition(500);
    EXPECT_FALSE(tight.HasRoom(5000, InputRing::kLimit - 1000));
}

TEST(InputRing, DropFrontCompactsToTheStart) {
    InputRing ring;
    ring.Allocate();
    std::vector<uint8_t> data(300);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(ring.AppendUnsynced(data.data(), data.size()));
    // Bytes 200 to 299 slide down to 0 to 99, so positions taken before the call are off by 200
    // afterwards.
    ring.DropFront(200);
    EXPECT_EQ(ring.WritePosition(), 100U);
    EXPECT_EQ(ring.Data()[0], 200);
    EXPECT_EQ(ring.Data()[99], 43);  // 299 & 0xFF
}

TEST(CopyBlockForward, OverlappingMoveDown) {
    std::vector<uint8_t> buf(500);
    for (std::size_t i = 0; i < buf.size(); ++i)
        buf[i] = static_cast<uint8_t>(i);
    // The regions lie only 10 bytes apart and overlap. Copying must run upwards from the start,
    // since a copy from the end would overwrite source bytes before they are read.
    EXPECT_EQ(CopyBlockForward(buf.data(), buf.data() + 10, 490), 490U);
    for (std::size_t i = 0; i < 490; ++i)
        ASSERT_EQ(buf[i], static_cast<uint8_t>(i + 10));
}

}  // namespace
}  // namespace pv::codec
