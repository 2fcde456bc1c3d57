// The storage checks on small disks made by the test (tmpfs in a private
// mount namespace), with recordings of known sizes and ages as sparse files:
// recycling by quota, by age, and the circular walk without recycling, as
// the viewer runs them for cameras on the harness.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "live_fixture.h"
#include "pv/viewer/core/recording_sizes.h"
#include "small_disk.h"

namespace pv::viewer::test {
namespace {

namespace stdfs = std::filesystem;

constexpr std::uint64_t kMegabyte = 1048576;

// A file of that apparent size holding no data, last changed `age` ago.
void SparseFile(const stdfs::path& file, double megabytes,
                std::chrono::seconds age = std::chrono::seconds(0)) {
    stdfs::create_directories(file.parent_path());
    std::ofstream(file).put('x');
    stdfs::resize_file(file, static_cast<std::uintmax_t>(megabytes * kMegabyte));
    stdfs::last_write_time(file, stdfs::file_time_type::clock::now() - age);
}

std::set<std::string> FilesIn(const stdfs::path& folder) {
    std::set<std::string> names;
    if (stdfs::is_directory(folder)) {
        for (const auto& entry : stdfs::directory_iterator(folder)) {
            names.insert(entry.path().filename().string());
        }
    }
    return names;
}

class StorageTest : public LiveFixture {
protected:
    // Three cameras in slots 1 to 3, named A, B and C; slot 1 is family
    // `firstFamily`.
    void StartCameras(std::int32_t firstFamily = 1) {
        StartQuiet(3, [&](int slot, CameraRecord& rec) {
            rec.Enable = true;
            rec.Protocol = slot == 1 ? firstFamily : 1;
            rec.ServerName = std::string(1, static_cast<char>('A' + slot - 1));
        });
        Runtime().SetNow(std::chrono::system_clock::now());
    }
    // The storage list: each path and whether it is ticked.
    void Storage(std::vector<std::pair<stdfs::path, bool>> entries) {
        State().StorageCount = static_cast<std::int32_t>(entries.size());
        for (std::size_t i = 0; i < entries.size(); ++i) {
            State().StorageList(static_cast<int>(i + 1)) = {entries[i].first.string(),
                                                            entries[i].second};
        }
    }
    void Recycle(std::int32_t mode, std::int32_t quotaIndex, std::int32_t splitIndex,
                 std::int32_t reserveIndex) {
        State().UseRecycleFlag = -1;
        State().RecycleMode = mode;
        State().RecycleSpaceValue = quotaIndex;
        State().FileSize = static_cast<std::int16_t>(splitIndex);
        State().ReserveSpace = static_cast<std::int16_t>(reserveIndex);
    }
    static stdfs::path Folder(const stdfs::path& storage, int slot) {
        return storage / ("CAM" + std::to_string(slot) + "_" +
                          std::string(1, static_cast<char>('A' + slot - 1)));
    }
    // The folder the slot's image control was last given.
    std::string GivenFolder(int slot) {
        std::string given;
        for (const std::string& line : CamCalls(slot)) {
            if (line.starts_with("NormalFilePath=")) {
                given = line.substr(16, line.size() - 17);
            }
        }
        return given;
    }
    RecordingServices& Rec() { return *App().Services().recording; }
};

// Recycling by quota: the room the recording cameras' quotas need, then the
// oldest recordings deleted down to the quota less one split.
struct QuotaCase {
    const char* what;
    std::uint64_t diskMegabytes;
    std::int32_t quotaIndex;  // quota 200 MB x (index + 1)
    // Recordings of the checked camera (slot 1): name, size in MB, age in s.
    std::vector<std::tuple<const char*, double, int>> files;
    // The other cameras (slots 2 and 3): folder sizes in MB (negative: no
    // folder), whether assigned, record modes.
    std::array<double, 2> otherSizes;
    std::array<bool, 2> otherAssigned;
    std::array<std::int32_t, 2> otherModes;
    bool result;
    std::set<std::string> left;
};

TEST_F(StorageTest, RecyclingByQuota) {
    StartCameras(3);
    const std::vector<QuotaCase> cases = {
        // Quota 200 MB, split 10 MB, 195 MB in five recordings: the oldest
        // goes, 156 MB are left; its side file goes with it.
        QuotaCase{"DownToQuotaLessOneSplit",
                  1000,
                  0,
                  {{"e.avi", 39, 10},
                   {"a.avi", 39, 50},
                   {"a.sub", 0.01, 50},
                   {"c.avi", 39, 30},
                   {"b.AVI", 39, 40},
                   {"b.SUB", 0.01, 40},
                   {"d.avi", 39, 20}},
                  {-1, -1},
                  {false, false},
                  {0, 0},
                  true,
                  {"b.AVI", "b.SUB", "c.avi", "d.avi", "e.avi"}},
        // Three recordings over the target: two go, each with its side file
        // in either letter case; other files count but stay.
        QuotaCase{"SideFilesInBothCases",
                  1000,
                  0,
                  {{"1.avi", 80, 30},
                   {"1.SUB", 1, 30},
                   {"2.AVI", 80, 20},
                   {"2.sub", 1, 20},
                   {"3.avi", 80, 10},
                   {"3.sub", 1, 10},
                   {"notes.txt", 30, 40}},
                  {-1, -1},
                  {false, false},
                  {0, 0},
                  true,
                  {"3.avi", "3.sub", "notes.txt"}},
        // Only the file being written is over the target: it stays.
        QuotaCase{"NewestRecordingStays",
                  1000,
                  0,
                  {{"only.avi", 300, 1}},
                  {-1, -1},
                  {false, false},
                  {0, 0},
                  false,
                  {"only.avi"}},
        // Quota 1000 MB, reserve 500 MB, other cameras at 400 and 1200 MB,
        // this one empty: 600 + 0 + 1000 MB headroom needs 2100 MB free.
        QuotaCase{"HeadroomFits", 2101, 4, {}, {400, 1200}, {true, true}, {1, 3}, true, {}},
        // Its own two recordings of 1 MB leave 998 MB of its quota.
        QuotaCase{"HeadroomShort",
                  2097,
                  4,
                  {{"keep.avi", 1, 100}, {"keep2.avi", 1, 50}},
                  {400, 1200},
                  {true, true},
                  {1, 3},
                  false,
                  {"keep.avi", "keep2.avi"}},
        // A deleted camera left in motion mode does not count, and an
        // assigned recording camera without a folder yet counts its whole
        // quota (1000 + 1000 + reserve 500).
        QuotaCase{
            "DeletedCameraDoesNotCount", 1600, 4, {}, {-1, -1}, {false, true}, {3, 0}, true, {}},
        QuotaCase{"CameraWithoutFolderCountsItsQuota",
                  2499,
                  4,
                  {},
                  {-1, -1},
                  {false, true},
                  {3, 1},
                  false,
                  {}},
        QuotaCase{
            "CameraWithoutFolderFits", 2501, 4, {}, {-1, -1}, {false, true}, {3, 1}, true, {}},
    };
    for (const QuotaCase& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::SmallDisk disk(c.diskMegabytes * kMegabyte);
        const stdfs::path storage = disk.path() / "Rec";
        Storage({{storage, true}});
        Recycle(0, c.quotaIndex, 0, 0);
        stdfs::create_directories(Folder(storage, 1));
        for (const auto& [name, megabytes, age] : c.files) {
            SparseFile(Folder(storage, 1) / name, megabytes, std::chrono::seconds(age));
        }
        for (int other = 2; other <= 3; ++other) {
            const auto i = static_cast<std::size_t>(other - 2);
            State().Cameras(other).Assign = c.otherAssigned[i];
            State().Cameras(other).RecordMode = c.otherModes[i];
            if (c.otherSizes[i] >= 0) {
                SparseFile(Folder(storage, other) / "x.avi", c.otherSizes[i]);
            }
        }
        ClearAllCalls();
        EXPECT_EQ(Rec().CheckStorage(1), c.result);
        EXPECT_EQ(FilesIn(Folder(storage, 1)), c.left);
        // The camera's folder went to its control (the viewer control of
        // family 3), room or not.
        EXPECT_EQ(ZelCalls(1),
                  std::vector<std::string>{"SetFilePath(\"" + Folder(storage, 1).string() + "\")"});
        EXPECT_TRUE(Runtime().Boxes().empty());
    }
}

TEST_F(StorageTest, RecyclingAlwaysTakesTheFirstTickedFolder) {
    testkit::SmallDisk disk(1000 * kMegabyte);
    StartCameras();
    Storage(
        {{disk.path() / "off", false}, {disk.path() / "one", true}, {disk.path() / "two", true}});
    Recycle(0, 0, 0, 0);
    State().ActiveStorage = 3;
    for (const bool split : {false, true}) {
        EXPECT_TRUE(split ? Rec().CheckStorage2(2) : Rec().CheckStorage(2));
        EXPECT_EQ(State().ActiveStorage, 2);
        EXPECT_EQ(GivenFolder(2), Folder(disk.path() / "one", 2).string());
    }
    EXPECT_FALSE(stdfs::exists(disk.path() / "two"));
    State().StorageList(2).Checked = false;
    State().StorageList(3).Checked = false;
    EXPECT_FALSE(Rec().CheckStorage(2));
    EXPECT_FALSE(Rec().CheckStorage2(2));
}

// At a file change the quota is not checked again: the folder is only
// brought down to its target.
TEST_F(StorageTest, SplitOnlyDeletesDownToTheTarget) {
    testkit::SmallDisk disk(600 * kMegabyte);
    StartCameras();
    Storage({{disk.path(), true}});
    Recycle(0, 0, 0, 0);
    State().Cameras(2).RecordMode = 1;
    State().Cameras(3).RecordMode = 1;
    SparseFile(Folder(disk.path(), 1) / "old.avi", 100, std::chrono::seconds(60));
    SparseFile(Folder(disk.path(), 1) / "new.avi", 100);
    // The start needs 500 + 3 x 200 - 200 MB free; a 600 MB disk is short.
    EXPECT_FALSE(Rec().CheckStorage(1));
    EXPECT_TRUE(Rec().CheckStorage2(1));
    EXPECT_EQ(FilesIn(Folder(disk.path(), 1)), (std::set<std::string>{"new.avi"}));
}

TEST_F(StorageTest, RecyclingByAge) {
    testkit::SmallDisk disk(700 * kMegabyte);
    StartCameras();
    Storage({{disk.path(), true}});
    Recycle(1, 0, 0, 0);
    State().RecycleTime = 1;  // 4 hours
    const auto hours = [](int h) { return std::chrono::hours(h); };
    const stdfs::path folder = Folder(disk.path(), 1);
    stdfs::create_directories(folder);
    SparseFile(folder / "five.avi", 10, hours(5));
    SparseFile(folder / "five.SUB", 0.1, hours(5));
    SparseFile(folder / "six.AVI", 10, hours(6));
    SparseFile(folder / "six.sub", 0.1, hours(6));
    SparseFile(folder / "three.avi", 10, hours(3));
    SparseFile(folder / "old.txt", 10, hours(9));
    EXPECT_TRUE(Rec().CheckStorage(1));
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"three.avi", "old.txt"}));
    // Below the reserve nothing else changes, but there is no room.
    State().ReserveSpace = 10;  // 1000 MB
    EXPECT_FALSE(Rec().CheckStorage(1));
    EXPECT_FALSE(Rec().CheckStorage2(1));
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"three.avi", "old.txt"}));
    // Another recycling mode has no room at all.
    State().ReserveSpace = 0;
    State().RecycleMode = 2;
    EXPECT_FALSE(Rec().CheckStorage(1));
    EXPECT_FALSE(Rec().CheckStorage2(1));
}

// Without recycling: the walk from the active entry to the first ticked
// folder with more free space than the reserve.
TEST_F(StorageTest, WalkWithoutRecycling) {
    testkit::SmallDisk roomy(600 * kMegabyte);
    testkit::SmallDisk full(100 * kMegabyte);
    testkit::SmallDisk exact(500 * kMegabyte);
    StartCameras();
    State().UseRecycleFlag = 0;
    State().ReserveSpace = 0;

    // Folders 1 and 2 ticked, 2 active and full: 2 is tried, then 1.
    Storage({{roomy.path(), true}, {full.path(), true}});
    State().ActiveStorage = 2;
    EXPECT_TRUE(Rec().CheckStorage(2));
    EXPECT_EQ(State().ActiveStorage, 1);
    EXPECT_EQ(GivenFolder(2), Folder(roomy.path(), 2).string());
    EXPECT_TRUE(stdfs::is_directory(Folder(full.path(), 2)));
    // The active folder stays for every camera, at a split as at a start.
    ClearAllCalls();
    EXPECT_TRUE(Rec().CheckStorage2(3));
    EXPECT_EQ(GivenFolder(3), Folder(roomy.path(), 3).string());
    EXPECT_FALSE(stdfs::exists(Folder(full.path(), 3)));

    // Exactly the reserve free is no room; the control keeps the last
    // folder tried.
    Storage({{exact.path(), true}, {full.path(), false}, {exact.path() / "b", true}});
    State().ActiveStorage = 1;
    EXPECT_FALSE(Rec().CheckStorage(1));
    EXPECT_EQ(GivenFolder(1), Folder(exact.path() / "b", 1).string());
    EXPECT_FALSE(stdfs::exists(Folder(full.path(), 1)));
    EXPECT_EQ(State().ActiveStorage, 1);

    // Nothing ticked: no room, nothing made.
    Storage({{roomy.path() / "c", false}});
    EXPECT_FALSE(Rec().CheckStorage(1));
    EXPECT_FALSE(stdfs::exists(roomy.path() / "c"));
    EXPECT_TRUE(Runtime().Boxes().empty());
}

// A folder that cannot be made shows its error and ends the walk there.
TEST_F(StorageTest, FolderThatCannotBeMadeEndsTheWalk) {
    testkit::SmallDisk roomy(600 * kMegabyte);
    StartCameras();
    SparseFile(roomy.path() / "file", 1);
    Storage({{(roomy.path() / "file" / "rec").string(), true}, {roomy.path(), true}});
    State().UseRecycleFlag = 0;
    State().ActiveStorage = 1;
    EXPECT_FALSE(Rec().CheckStorage(1));
    ASSERT_EQ(Runtime().Boxes().size(), 1u);
    EXPECT_EQ(Runtime().Boxes()[0].title, "CheckPath");
    EXPECT_TRUE(Runtime().Boxes()[0].prompt.starts_with("Error: 20. "))
        << Runtime().Boxes()[0].prompt;
    EXPECT_FALSE(stdfs::exists(Folder(roomy.path(), 1)));
    // An empty path is no folder: no room, no box.
    Runtime().ClearRecords();
    Storage({{"", true}});
    EXPECT_FALSE(Rec().CheckStorage(1));
    EXPECT_TRUE(Runtime().Boxes().empty());
}

}  // namespace
}  // namespace pv::viewer::test
