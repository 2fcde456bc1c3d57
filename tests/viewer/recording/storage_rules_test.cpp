// The storage and recycling rules as tables: camera folder names, the walk
// without recycling, the quota's headroom, the next recording to delete,
// side files and the age limit.
#include "viewer/recording/storage_rules.h"

#include <gtest/gtest.h>

#include "local_clock.h"
#include "pv/viewer/core/recording_sizes.h"

namespace pv::viewer {
namespace {

// The folder is CAM, the number, an underscore and the name, with forbidden characters dropped and
// not replaced. The underscore stays even when the name is empty.
TEST(StorageRules, CameraFolderNames) {
    struct Case {
        std::int32_t number;
        const char* name;
        const char* folder;
    };
    for (const Case& c : {
             Case{3, "Gate: North", "CAM3_Gate North"},
             Case{12, "  Yard  ", "CAM12_Yard"},
             Case{1, "a\\b/c:d*e?f\"g<h>i|j", "CAM1_abcdefghij"},
             Case{16, "", "CAM16_"},
             // Blanks are trimmed before the forbidden characters go, so a
             // blank before one stays.
             Case{2, "Door :", "CAM2_Door "},
             Case{4, "Café 1", "CAM4_Café 1"},
         }) {
        EXPECT_EQ(CameraFolderName(c.number, c.name), c.folder) << c.name;
    }
}

// A separator already at the end of the first part is kept as the only one, which also covers the
// root folder.
TEST(StorageRules, JoinPathAddsOneSeparator) {
    EXPECT_EQ(JoinPath("/rec", "CAM1_A"), "/rec/CAM1_A");
    EXPECT_EQ(JoinPath("/rec/", "CAM1_A"), "/rec/CAM1_A");
    EXPECT_EQ(JoinPath("/", "CAM1_A"), "/CAM1_A");
}

// The walk lists 1-based entry numbers, each once, going from the last back to the first: with
// entry 2 active of 3 it is 2, 3, 1. An empty list gives an empty walk.
TEST(StorageRules, WalkStartsAtTheActiveEntryAndGoesRound) {
    struct Case {
        std::int32_t active;
        std::int32_t count;
        std::vector<int> order;
    };
    for (const Case& c : {
             Case{1, 3, {1, 2, 3}},
             Case{2, 3, {2, 3, 1}},
             Case{3, 3, {3, 1, 2}},
             Case{4, 3, {1, 2, 3}},  // outside the list: from the first
             Case{0, 2, {1, 2}},
             Case{1, 1, {1}},
             Case{1, 0, {}},
         }) {
        EXPECT_EQ(StorageWalkOrder(c.active, c.count), c.order) << c.active << "/" << c.count;
    }
}

// The result is a 1-based entry number, with 0 for none. Entries beyond the count are ignored even
// when ticked, so a count of 1 sees just the unticked /a and gives 0.
TEST(StorageRules, FirstEnabledEntryWithinTheCount) {
    OneBased<StorageEntry, kStorageEntries> list;
    list(1) = {"/a", false};
    list(2) = {"/b", true};
    list(3) = {"/c", true};
    EXPECT_EQ(FirstEnabledStorage(list, 3), 2);
    EXPECT_EQ(FirstEnabledStorage(list, 1), 0);
    list(2).Checked = false;
    EXPECT_EQ(FirstEnabledStorage(list, 3), 3);
    EXPECT_EQ(FirstEnabledStorage(list, 99), 3);  // held to the list
    list(3).Checked = false;
    EXPECT_EQ(FirstEnabledStorage(list, 3), 0);
}

TEST(StorageRules, QuotaHeadroomAndRoom) {
    // Sizes are doubles holding whole bytes far below 2^53, so the exact comparisons and the
    // one-byte differences below are reliable.
    const double mb = kBytesPerMegabyte;
    const double quota = 1000 * mb;
    // Two other recording cameras at 400 MB and 1200 MB, this one empty:
    // 600 + 0 + 1000 MB may still come, so with a reserve of 500 MB at
    // least 2100 MB must be free.
    const std::vector<double> sizes{400 * mb, 1200 * mb, 0};
    // A camera over its quota adds 0, not a negative amount. Otherwise the 1200 MB folder would
    // take 200 MB from the room the others still need, and the sum would be 1400 MB.
    const double headroom = QuotaHeadroom(quota, sizes);
    EXPECT_EQ(headroom, 1600 * mb);
    // Here exactly enough is enough: 500 + 1600 = 2100 MB passes, and one byte less fails.
    EXPECT_TRUE(QuotaLeavesRoom(2100 * mb, 500 * mb, headroom));
    EXPECT_FALSE(QuotaLeavesRoom(2100 * mb - 1, 500 * mb, headroom));
    // With no sizes, or with a quota already used up, nothing more is to come and just the reserve
    // has to be free.
    EXPECT_EQ(QuotaHeadroom(quota, {}), 0);
    EXPECT_EQ(QuotaHeadroom(quota, std::vector<double>{quota}), 0);
    // Without recycling the room must be strictly more than the reserve.
    EXPECT_FALSE(RoomAboveReserve(500 * mb, 500 * mb));
    EXPECT_TRUE(RoomAboveReserve(500 * mb + 1, 500 * mb));
}

// The settings hold list positions counted from 0. The reserve is 500 + 50 x index MB; split size
// and split minutes are 10 x (index + 1), the quota 200 x (index + 1) MB and the age limit 2 x
// (index + 1) hours. Index 4 thus gives 700, 50, 50, 1000 and 10.
TEST(StorageRules, SettingIndexesAsSizes) {
    struct Case {
        std::int32_t index;
        std::int32_t reserve, split, minutes, quota, hours;
    };
    for (const Case& c : {Case{0, 500, 10, 10, 200, 2}, Case{1, 550, 20, 20, 400, 4},
                          Case{4, 700, 50, 50, 1000, 10}, Case{10, 1000, 110, 110, 2200, 22},
                          Case{249, 12950, 2500, 2500, 50000, 500}}) {
        EXPECT_EQ(ReserveMegabytes(c.index), c.reserve);
        EXPECT_EQ(SplitMegabytes(c.index), c.split);
        EXPECT_EQ(SplitMinutes(c.index), c.minutes);
        EXPECT_EQ(QuotaMegabytes(c.index), c.quota);
        EXPECT_EQ(RecycleHours(c.index), c.hours);
    }
}

// A name counts by its last three letters in any case, and must be longer than those three. No dot
// is needed, so xavi counts while avi alone does not.
TEST(StorageRules, RecordingNames) {
    for (const char* name : {"20240517_123000.avi", "A.AVI", "x.Avi", "xavi", "abcAVI"}) {
        EXPECT_TRUE(IsRecordingFileName(name)) << name;
    }
    for (const char* name : {"avi", "AVI", "a.sub", "a.avi.tmp", "a.av", ""}) {
        EXPECT_FALSE(IsRecordingFileName(name)) << name;
    }
}

TEST(StorageRules, SideFileByStemInAnyCase) {
    // The results below are 0-based positions in this list, so its order matters. Side files stand
    // before and after their recordings to show that the order of the two is free.
    const std::vector<FolderFile> files{{"b.avi", 1, 1}, {"a.SUB", 1, 1}, {"c.Sub", 1, 1},
                                        {"a.avi", 1, 1}, {"b.sub", 1, 1}, {"c.AVI", 1, 1},
                                        {"d.avi", 1, 1}, {"dd.sub", 1, 1}};
    EXPECT_EQ(SideFileOf("a.avi", files), 1u);
    EXPECT_EQ(SideFileOf("b.avi", files), 4u);
    EXPECT_EQ(SideFileOf("c.AVI", files), 2u);
    // The whole stem must match: dd.sub does not belong to d.avi.
    EXPECT_EQ(SideFileOf("d.avi", files), std::nullopt);
    // A side file is not its own side file, though its stem and ending match.
    EXPECT_EQ(SideFileOf("a.sub", files), std::nullopt);
}

// Each call decides one step: done, delete the file at a position, or refused. It deletes nothing
// itself.
TEST(StorageRules, NextDeletionTakesTheOldestUntilTheTarget) {
    const double mb = kBytesPerMegabyte;
    struct Case {
        const char* what;
        std::vector<FolderFile> files;
        double folderBytes;
        double target;
        DeletionStep::Kind kind;
        // Compared for kDelete alone; in the other rows the 0 is a filler.
        std::size_t file;
    };
    // Five files of 39 MB make 195 MB. They are listed out of age order, so the oldest, a.avi, is
    // at position 1 and cannot be mistaken for the first.
    const std::vector<FolderFile> five{{"e.avi", 39 * mb, 500},
                                       {"a.avi", 39 * mb, 100},
                                       {"c.avi", 39 * mb, 300},
                                       {"b.avi", 39 * mb, 200},
                                       {"d.avi", 39 * mb, 400}};
    // The newest recording may still be being written, so a folder with a single recording is
    // refused even when over its target. In the row with notes.txt the total of 201 MB includes
    // all three files, but the text file is not taken although it is the oldest.
    for (const Case& c : {
             Case{"at the target", five, 190 * mb, 190 * mb, DeletionStep::Kind::kDone, 0},
             Case{"over it: the oldest", five, 195 * mb, 190 * mb, DeletionStep::Kind::kDelete, 1},
             Case{"only the file being written",
                  {{"a.avi", 300 * mb, 1}},
                  300 * mb,
                  190 * mb,
                  DeletionStep::Kind::kRefused,
                  0},
             Case{"other files count but are never taken",
                  {{"notes.txt", 100 * mb, 1}, {"a.avi", 100 * mb, 2}, {"a.sub", 1 * mb, 2}},
                  201 * mb,
                  190 * mb,
                  DeletionStep::Kind::kRefused,
                  0},
             Case{"equally old: the first listed",
                  {{"x.avi", mb, 7}, {"y.AVI", mb, 7}, {"z.avi", mb, 9}},
                  3 * mb,
                  mb,
                  DeletionStep::Kind::kDelete,
                  0},
             Case{"upper-case recordings count",
                  {{"B.AVI", mb, 9}, {"A.AVI", mb, 3}},
                  2 * mb,
                  mb,
                  DeletionStep::Kind::kDelete,
                  1},
         }) {
        // The folder's size is passed in and not added up from the list: the first row hands over
        // 190 MB with files of 195 MB and is done.
        const DeletionStep step = NextDeletion(c.files, c.folderBytes, c.target);
        EXPECT_EQ(step.kind, c.kind) << c.what;
        if (c.kind == DeletionStep::Kind::kDelete) {
            EXPECT_EQ(step.file, c.file) << c.what;
        }
    }
}

// Age is the number of full clock hours passed between the two times, not the time elapsed, and a
// file is past the limit when that number is greater than the limit.
TEST(StorageRules, AgeLimitCountsHourBoundaries) {
    using testkit::LocalClock;
    struct Case {
        std::chrono::system_clock::time_point modified;
        std::int32_t hours;
        bool past;
    };
    const auto now = LocalClock(2024, 5, 17, 12, 10, 0);
    // From 8:59:59 to 12:10 the clock passes 9, 10, 11 and 12, which is 4. From 7:59:59 it also
    // passes 8, which makes 5 and exceeds a limit of 4, one second earlier than the 8:00:00 file
    // that is kept. From 23:30 the day before it passes 0 to 12, which is 13. A file dated later
    // than now is not past even a limit of 0.
    for (const Case& c : {
             Case{LocalClock(2024, 5, 17, 7, 10, 0), 4, true},    // 5 hours ago
             Case{LocalClock(2024, 5, 17, 9, 10, 0), 4, false},   // 3 hours ago
             Case{LocalClock(2024, 5, 17, 8, 59, 59), 2, true},   // 4 boundaries
             Case{LocalClock(2024, 5, 17, 8, 0, 0), 4, false},    // exactly 4 boundaries
             Case{LocalClock(2024, 5, 17, 7, 59, 59), 4, true},   // 5 boundaries
             Case{LocalClock(2024, 5, 16, 23, 30, 0), 12, true},  // across midnight
             Case{LocalClock(2024, 5, 17, 12, 30, 0), 0, false},  // later than now
         }) {
        EXPECT_EQ(PastAgeLimit(c.modified, now, c.hours), c.past)
            << HourBoundariesBetween(c.modified, now);
    }
}

}  // namespace
}  // namespace pv::viewer
