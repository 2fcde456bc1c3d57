// The snapshot window: one per process, its title and icon by model code,
// its picture and size taken from the player's real picture (the video mode
// only when there is none), the JPEG it saves, and its ways to close.
#include "viewercontrol/snapshot/snapshot_window.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "app_environment.h"
#include "platform/imagekit/jpeg.h"
#include "platform/player/player.h"
#include "platform/window/qt_host.h"
#include "temp_folder.h"

namespace pv::viewercontrol {
namespace {

using namespace std::chrono_literals;

// A player that shows a picture of width x height: a gradient, so that a
// cut, shifted or turned copy shows.
class ShowingPlayer {
public:
    ShowingPlayer(int width, int height) : player_(control_.handle()) {
        if (width == 0) {
            return;
        }
        player_.Init(width, height);
        uint8_t* surface = player_.BeginDraw();
        picture = imagekit::Picture24::Black(width, height);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* px = picture.pixels.data() + picture.rowBytes() * y + x * 3;
                px[0] = static_cast<uint8_t>(x * 255 / width);
                px[1] = static_cast<uint8_t>(y * 255 / height);
                px[2] = 90;
            }
        }
        std::copy(picture.pixels.begin(), picture.pixels.end(), surface);
        player_.EndDraw(1);
    }
    player::Player& player() { return player_; }
    imagekit::Picture24 picture;

private:
    window::Panel control_;
    player::Player player_;
};

// Closes the process's snapshot window when a test ends.
class SnapshotWindowTest : public ::testing::Test {
protected:
    void TearDown() override { SnapshotWindow::Process().Close(); }
    SnapshotWindow& snapshot = SnapshotWindow::Process();
};

int MeanDifference(const imagekit::Picture24& a, const imagekit::Picture24& b) {
    if (a.pixels.size() != b.pixels.size() || a.pixels.empty()) {
        return 255;
    }
    long sum = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    }
    return static_cast<int>(sum / static_cast<long>(a.pixels.size()));
}

std::optional<imagekit::Picture24> ReadJpeg(const std::filesystem::path& path) {
    const std::string bytes = pv::testkit::ReadText(path);
    return imagekit::DecodeJpeg(
        std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

TEST(SnapshotWindowRules, TitlesSizesAndSavePaths) {
    EXPECT_EQ(SnapshotWindow::TitleOf(11), "QVR-310 Snapshot");
    EXPECT_EQ(SnapshotWindow::TitleOf(12), "QVR-310G Snapshot");
    EXPECT_EQ(SnapshotWindow::TitleOf(13), "LPX-2270 Snapshot");
    EXPECT_EQ(SnapshotWindow::TitleOf(0), "");
    EXPECT_EQ(SnapshotWindow::TitleOf(14), "");
    EXPECT_EQ(SnapshotWindow::SizeOf(0), std::make_pair(640, 480));
    EXPECT_EQ(SnapshotWindow::SizeOf(1), std::make_pair(320, 240));
    EXPECT_EQ(SnapshotWindow::SizeOf(2), std::make_pair(160, 112));
    EXPECT_EQ(SnapshotWindow::SizeOf(255), std::make_pair(160, 112));
    EXPECT_EQ(SnapshotWindow::SavePath("/tmp/a/snap"), "/tmp/a/snap.jpg");
    EXPECT_EQ(SnapshotWindow::SavePath("/tmp/a/snap.jpg"), "/tmp/a/snap.jpg");
    EXPECT_EQ(SnapshotWindow::SavePath("/tmp/a.b/snap"), "/tmp/a.b/snap.jpg");
}

TEST_F(SnapshotWindowTest, OneWindowPerProcessTitledByModelCode) {
    ShowingPlayer first(176, 144);
    ShowingPlayer second(352, 288);
    ASSERT_TRUE(snapshot.Open(0, first.player(), 12, {}));
    ASSERT_TRUE(snapshot.IsOpen());
    window::PictureWindow* shown = snapshot.window();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->title(), "QVR-310G Snapshot");
    EXPECT_EQ(shown->icon(), window::WindowIcon::kTitled);
    EXPECT_TRUE(shown->isVisible());
    // Another open, also from another control's player, changes nothing.
    EXPECT_TRUE(snapshot.Open(1, second.player(), 13, {}));
    EXPECT_EQ(snapshot.window(), shown);
    EXPECT_EQ(shown->title(), "QVR-310G Snapshot");
    EXPECT_EQ(shown->clientWidth(), 176);
}

TEST_F(SnapshotWindowTest, PictureSizeIsTheRealPictureNotTheVideoModes) {
    struct Case {
        const char* name;
        uint8_t videoMode;
        int width, height;
    };
    // Video mode 0 stands for 640 x 480: a copy of that many bytes from a
    // 176 x 144 picture would read far beyond it. Mode 2 stands for
    // 160 x 112: a 176 x 144 picture would be sheared and cut.
    const Case cases[] = {
        {"smaller than its mode", 0, 176, 144},
        {"larger than its mode", 2, 176, 144},
        {"as its mode", 1, 320, 240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowingPlayer showing(c.width, c.height);
        pv::testkit::TempFolder folder;
        const auto chosen = (folder / "snap").string();
        ASSERT_TRUE(snapshot.Open(c.videoMode, showing.player(), 0,
                                  [&](window::Handle) { return chosen; }));
        EXPECT_EQ(snapshot.window()->clientWidth(), c.width);
        EXPECT_EQ(snapshot.window()->clientHeight(), c.height);
        EXPECT_EQ(snapshot.window()->title(), "");
        EXPECT_EQ(snapshot.window()->icon(), window::WindowIcon::kPlain);
        ASSERT_TRUE(snapshot.window()->triggerMenuItem(kSnapshotSave));
        ASSERT_TRUE(
            window::PumpUntil([&] { return std::filesystem::exists(folder / "snap.jpg"); }, 10s));
        const std::optional<imagekit::Picture24> saved = ReadJpeg(folder / "snap.jpg");
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->width, c.width);
        EXPECT_EQ(saved->height, c.height);
        EXPECT_LT(MeanDifference(*saved, showing.picture), 4);
        snapshot.Close();
        EXPECT_FALSE(snapshot.IsOpen());
    }
}

TEST_F(SnapshotWindowTest, WithoutAPictureTheVideoModeGivesABlackPictureItsSize) {
    ShowingPlayer none(0, 0);
    ASSERT_TRUE(snapshot.Open(1, none.player(), 11, {}));
    EXPECT_EQ(snapshot.window()->clientWidth(), 320);
    EXPECT_EQ(snapshot.window()->clientHeight(), 240);
    EXPECT_EQ(snapshot.window()->title(), "QVR-310 Snapshot");
}

TEST_F(SnapshotWindowTest, SaveTakesTheChosenNameOrNothingWhenCancelled) {
    ShowingPlayer showing(176, 144);
    pv::testkit::TempFolder folder;
    std::optional<std::string> answer;
    int asked = 0;
    ASSERT_TRUE(snapshot.Open(0, showing.player(), 0, [&](window::Handle) {
        ++asked;
        return answer;
    }));
    // Cancelled: nothing written.
    const window::Handle handle = snapshot.window()->handle();
    window::PostMessage(handle, window::WM_COMMAND, kSnapshotSave, 0);
    ASSERT_TRUE(window::PumpUntil([&] { return asked == 1; }, 10s));
    EXPECT_TRUE(pv::testkit::FolderEntries(folder.path()).empty());
    // A name that has its extension is used as it is; the second save
    // command saves too.
    answer = (folder / "kept.jpg").string();
    window::PostMessage(handle, window::WM_COMMAND, kSnapshotSaveAlso, 0);
    ASSERT_TRUE(window::PumpUntil([&] { return asked == 2; }, 10s));
    EXPECT_EQ(pv::testkit::FolderEntries(folder.path()), std::vector<std::string>{"kept.jpg"});
    // A save that cannot be written is not reported.
    answer = (folder / "missing" / "x").string();
    window::PostMessage(handle, window::WM_COMMAND, kSnapshotSave, 0);
    ASSERT_TRUE(window::PumpUntil([&] { return asked == 3; }, 10s));
    EXPECT_TRUE(snapshot.IsOpen());
}

TEST_F(SnapshotWindowTest, ClosesByItsCommandItsCloseBoxOrAControl) {
    ShowingPlayer showing(176, 144);
    ASSERT_TRUE(snapshot.Open(0, showing.player(), 0, {}));
    window::PostMessage(snapshot.window()->handle(), window::WM_COMMAND, kSnapshotClose, 0);
    EXPECT_TRUE(window::PumpUntil([&] { return !snapshot.IsOpen(); }, 10s));
    EXPECT_EQ(snapshot.window(), nullptr);

    ASSERT_TRUE(snapshot.Open(0, showing.player(), 0, {}));
    const window::Handle handle = snapshot.window()->handle();
    window::WidgetOf(handle)->close();
    EXPECT_FALSE(snapshot.IsOpen());
    EXPECT_TRUE(window::PumpUntil([&] { return !window::IsWindow(handle); }, 10s));

    // A new one may open once the old one is closed; a control's close
    // closes it.
    ASSERT_TRUE(snapshot.Open(0, showing.player(), 0, {}));
    EXPECT_TRUE(snapshot.IsOpen());
    snapshot.Close();
    EXPECT_FALSE(snapshot.IsOpen());
    snapshot.Close();
}

}  // namespace
}  // namespace pv::viewercontrol
