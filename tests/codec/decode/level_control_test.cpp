// Which pictures the decode levels let through, for whole pictures and in
// ring mode as the queue grows.
#include <gtest/gtest.h>

#include <cstdint>

#include "codec/level_control.h"
#include "codec/records.h"

namespace pv::codec {
namespace {

constexpr int kWholePicture = -1;  // a whole picture, not from the ring

TEST(LevelControl, LevelsPassTypesBelowThem) {
    struct Case {
        int8_t level;
        bool i, p, b;
    };
    const Case cases[] = {{-2, true, true, true},  {3, true, true, true},    {2, true, true, false},
                          {1, true, false, false}, {0, false, false, false}, {7, true, true, true}};
    for (const Case& c : cases) {
        LevelControl levels;
        levels.SetLevels(c.level, -1);
        EXPECT_EQ(levels.Decodes(kPictureI, kWholePicture), c.i) << int{c.level};
        EXPECT_EQ(levels.Decodes(kPictureP, kWholePicture), c.p) << int{c.level};
        EXPECT_EQ(levels.Decodes(kPictureB, kWholePicture), c.b) << int{c.level};
        EXPECT_FALSE(levels.Decodes(kPictureNotCoded, kWholePicture));
    }
    // -1 keeps the level.
    LevelControl levels;
    levels.SetLevels(1, -1);
    levels.SetLevels(-1, -1);
    EXPECT_FALSE(levels.Decodes(kPictureP, kWholePicture));
}

// Queue thresholds 0..3 (stored plus 2): each exceeded one lowers the level,
// and a lowered level rises again only at an I picture. Ring decoding begins
// at an I picture.
TEST(LevelControl, RingQueueLowersTheLevelUntilTheNextIPicture) {
    LevelControl levels;
    const int32_t thresholds[5] = {0, 0, 1, 2, 3};
    levels.SetQueueThresholds(thresholds);
    EXPECT_EQ(levels.PicturesToWaitFor(), 2);
    struct Step {
        uint8_t type;
        int queued;
        bool decoded;
    };
    const Step steps[] = {
        {kPictureP, 1, false},  // before the first I picture
        {kPictureI, 1, true},  {kPictureB, 2, true},
        {kPictureP, 2, true},  {kPictureB, 3, false},  // over the first threshold: no B pictures
        {kPictureB, 1, false},                         // the queue shrank, but no I picture yet
        {kPictureP, 1, true},  {kPictureI, 1, true},
        {kPictureB, 1, true},  {kPictureP, 4, false},  // over three thresholds: I pictures only
        {kPictureI, 4, true},  {kPictureI, 6, false},  // over all four: nothing
        {kPictureI, 0, true},
    };
    int n = 0;
    for (const Step& s : steps)
        EXPECT_EQ(levels.Decodes(s.type, s.queued), s.decoded) << "step " << n++;
}

TEST(LevelControl, QueueThresholdsStopAtTheLargestInt) {
    LevelControl levels;
    const int32_t max = INT32_MAX;
    const int32_t thresholds[5] = {max, max - 1, max - 2, max - 3, 0};
    levels.SetQueueThresholds(thresholds);
    EXPECT_EQ(levels.PicturesToWaitFor(), max);
    levels.RingPictureTaken();
    EXPECT_EQ(levels.PicturesToWaitFor(), 2);
}

TEST(LevelControl, ReemitByWriteLevelAndTypeBits) {
    LevelControl levels;
    const WriteFlags none;
    EXPECT_FALSE(levels.Reemits(kPictureI, none));  // write level 0: nothing
    levels.SetLevels(kKeepLevel, kEveryPicture);    // write level 3
    EXPECT_TRUE(levels.Reemits(kPictureI, none));
    EXPECT_TRUE(levels.Reemits(kPictureB, none));
    EXPECT_FALSE(levels.Reemits(kPictureNotCoded, none));
    EXPECT_FALSE(levels.Reemits(kPictureI, WriteFlag::kSkipIPictures));
    EXPECT_TRUE(levels.Reemits(kPictureP, WriteFlag::kSkipIPictures));
    EXPECT_FALSE(levels.Reemits(kPictureP, WriteFlag::kSkipPPictures));
    EXPECT_FALSE(levels.Reemits(kPictureB, WriteFlag::kSkipBPictures));
    // The option word's bits are the plain interface's.
    EXPECT_FALSE(levels.Reemits(kPictureB, WriteFlags::FromBits(0x80)));
    levels.SetLevels(kKeepLevel, 2);
    EXPECT_FALSE(levels.Reemits(kPictureB, none));
}

}  // namespace
}  // namespace pv::codec
