/*
 * Tests the plain conversions from stored camera settings to the values the controls take: action
 * bits, region scaling, sizes and times, and the mail picture's path. They need no running viewer
 * or fake controls.
 */
#include <gtest/gtest.h>

#include "viewer/cameras/settings_values.h"

namespace pv::viewer {
namespace {

// The inputs stand in the order of the table's columns, with the expected mask last.
struct BitsCase {
    std::int32_t alarm, sendEmail, playMusic, trig1, trig2;
    std::int32_t bits;
};

// Only the value 1 switches a setting on; the row of twos gives 0. Both triggers share 0x20, so
// all five settings give 0x01 + 0x04 + 0x10 + 0x20 = 0x35.
TEST(MotionActionBits, EachSettingItsBitAndNeverRecording) {
    const BitsCase cases[] = {
        {0, 0, 0, 0, 0, 0x00}, {1, 0, 0, 0, 0, 0x01}, {0, 1, 0, 0, 0, 0x04},
        {0, 0, 1, 0, 0, 0x10}, {0, 0, 0, 1, 0, 0x20}, {0, 0, 0, 0, 1, 0x20},
        {1, 0, 1, 0, 1, 0x31}, {1, 1, 1, 1, 1, 0x35}, {2, 2, 2, 2, 2, 0x00},
    };
    for (const BitsCase& c : cases) {
        CameraRecord rec;
        rec.Alarm = c.alarm;
        rec.SendEmail = c.sendEmail;
        rec.PlayMusic = c.playMusic;
        rec.Triggers(1).Enabled = c.trig1;
        rec.Triggers(2).Enabled = c.trig2;
        EXPECT_EQ(MotionActionBits(rec), c.bits) << c.alarm << c.sendEmail << c.playMusic;
        EXPECT_EQ(MotionActionBits(rec) & 0x8, 0);
    }
}

// The widths sit on both sides of each limit: above 320 doubles, 161 to 320 keeps, 160 and below
// halves. An unknown width of 0 would halve too.
TEST(RegionScale, FactorByPictureWidthAndHalvesToEven) {
    EXPECT_EQ(RegionScale(640), 2.0);
    EXPECT_EQ(RegionScale(321), 2.0);
    EXPECT_EQ(RegionScale(320), 1.0);
    EXPECT_EQ(RegionScale(161), 1.0);
    EXPECT_EQ(RegionScale(160), 0.5);
    EXPECT_EQ(RegionScale(0), 0.5);
    // (3, 5, 7, 9) at half size gives (2, 2, 4, 4): 1.5 -> 2, 2.5 -> 2, 3.5 -> 4, 4.5 -> 4.
    EXPECT_EQ(ScaleCoordinate(3, 0.5), 2);
    EXPECT_EQ(ScaleCoordinate(5, 0.5), 2);
    EXPECT_EQ(ScaleCoordinate(7, 0.5), 4);
    EXPECT_EQ(ScaleCoordinate(9, 0.5), 4);
    EXPECT_EQ(ScaleCoordinate(120, 2.0), 240);
}

// The stored values are indexes from 0: reserve 3 gives 500 + 3 * 50 = 650, and split index 4
// gives (4 + 1) * 10 = 50.
TEST(SettingConversions, StoredIndexesToSizesAndTimes) {
    EXPECT_EQ(ReserveMegabytes(0), 500);
    EXPECT_EQ(ReserveMegabytes(3), 650);
    EXPECT_EQ(SplitMegabytes(0), 10);
    EXPECT_EQ(SplitMegabytes(4), 50);
    EXPECT_EQ(SplitMinutes(2), 30);
}

// Forbidden characters are removed rather than replaced, and outer blanks are trimmed. Losing both
// kinds of slash keeps a camera name from adding folders to the path.
TEST(MailPicturePath, NameWithoutForbiddenCharactersAndBlanks) {
    const std::filesystem::path folder = "/opt/pv";
    EXPECT_EQ(MailPicturePath(folder, "cam:1/a"), folder / "cam1a.jpg");
    EXPECT_EQ(MailPicturePath(folder, "Gate/1"), folder / "Gate1.jpg");
    EXPECT_EQ(MailPicturePath(folder, "  a*b?c\"d<e>f|g\\h  "), folder / "abcdefgh.jpg");
    EXPECT_EQ(MailPicturePath(folder / "", "Door"), folder / "Door.jpg");
    // A name of nothing but forbidden characters stays inside the folder.
    EXPECT_EQ(MailPicturePath(folder, "../.."), folder / ".....jpg");
}

}  // namespace
}  // namespace pv::viewer
