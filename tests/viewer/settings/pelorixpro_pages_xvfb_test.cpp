// Pelorix Pro itself under a real X server with four of the kit's loopback
// cameras (each streaming a colour of its own), its settings pages worked
// with the real mouse and keyboard: regions drawn on camera 1's still
// picture, snapped to 8 x 8 blocks, seen as outlines in screen grabs, five
// at most, deleted and cleared; and an operator's work on the motion,
// motion action, schedule, storage and mail pages, applied, the program
// quit and started again, with every value back on its page and in the
// files the program keeps.
#include <gtest/gtest.h>
#include <signal.h>

#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "camera_fleet.h"
#include "child_process.h"
#include "picture_kit.h"
#include "program_folder.h"
#include "pv/viewer/core/camera_profile.h"
#include "pv/viewer/core/general_settings.h"
#include "screen_colours.h"
#include "temp_folder.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/mainwindow/layout_tables.h"
#include "viewer/settings/page_layout.h"
#include "viewer_on_screen.h"
#include "waits.h"
#include "x_screen.h"

namespace pv::viewer {
namespace {

constexpr int kCameras = 4;
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kYellow = qRgb(255, 255, 0);

// The settings tree's nodes as they stand, all expanded, from the top.
enum TreeRow {
    kRowCameras = 1,
    kRowMotionRegions = 3,
    kRowMotionActions = 4,
    kRowEmail = 6,
    kRowRecording = 8,
    kRowSchedule = 9,
};

// Whether the still picture at `origin` on the screen shows the outline of
// region `r` (inclusive picture pixels) in `colour`: its four edges, and
// neither the pixels just inside nor those just outside.
bool ShowsOutline(const QImage& screen, QPoint origin, QRect r, QRgb colour) {
    const auto at = [&](int x, int y) { return screen.pixel(origin + QPoint(x, y)); };
    const int cx = r.center().x();
    const int cy = r.center().y();
    for (const QPoint& edge : {QPoint(cx, r.top()), QPoint(cx, r.bottom()), QPoint(r.left(), cy),
                               QPoint(r.right(), cy), r.topLeft(), r.bottomRight()}) {
        if (!testkit::NearColour(at(edge.x(), edge.y()), colour)) {
            return false;
        }
    }
    for (const QPoint& off : {QPoint(cx, r.top() + 1), QPoint(r.left() + 1, cy),
                              QPoint(cx, r.top() - 1), QPoint(r.left() - 1, cy)}) {
        if (off.x() >= 0 && off.y() >= 0 && off.x() < 320 && off.y() < 240 &&
            testkit::NearColour(at(off.x(), off.y()), colour)) {
            return false;
        }
    }
    return true;
}

// Whether no outline of any colour runs along the top edge of `r`.
bool NoOutline(const QImage& screen, QPoint origin, QRect r) {
    const QRgb top = screen.pixel(origin + QPoint(r.center().x(), r.top()));
    return !testkit::NearColour(top, kRed) && !testkit::NearColour(top, kYellow);
}

// The program on a real X server with the fleet's four cameras, in a
// working folder of the test's own (where the storage dialog starts), with
// what finds its controls on the screen.
class PelorixProPagesOnX : public ::testing::Test {
protected:
    PelorixProPagesOnX() : on({.count = kCameras}, PV_PELORIXPRO, PV_CLASS_REGISTRY_FILE) {}

    // Starts the program in the working folder and waits for camera 1's
    // single view, which shows where the panel lies.
    void Start() {
        ASSERT_TRUE(on.Start({.workingFolder = work.path()}));
        panel = on.view;
    }

    // System: the settings panel with its tree, the node of the camera list
    // chosen; its highlight gives the tree's rows.
    void EnterSettings() {
        x.Click(SkinElementCentre(skin, "System"), toolOut);
        ASSERT_TRUE(testkit::WaitUntil([&] {
            const auto [top, height] = Highlight();
            rowHeight = height;
            firstRowTop = top - kRowCameras * height;
            return height >= 10 && height <= 40;
        })) << "no tree with its chosen node";
    }

    // The top and height of the tree's highlighted row, on the screen.
    std::pair<int, int> Highlight() const {
        const QRect tree = main_geometry::kSettingTree.translated(panel);
        const QImage shown = Screen().copy(tree);
        const int column = shown.width() - 12;
        int top = -1;
        int bottom = -1;
        for (int y = 2; y < shown.height() - 2; ++y) {
            const QRgb pixel = shown.pixel(column, y);
            if (qBlue(pixel) > 120 && qRed(pixel) < 120) {
                top = top < 0 ? y : top;
                bottom = y;
            }
        }
        return {tree.top() + top, top < 0 ? 0 : bottom - top + 1};
    }

    // A click on a node.
    void Open(TreeRow row) {
        const QRect tree = main_geometry::kSettingTree.translated(panel);
        x.Click(QPoint(tree.left() + 120, firstRowTop + row * rowHeight + rowHeight / 2), toolOut);
    }

    // Where a control of a page or of the panel stands on the screen.
    QPoint OnPage(std::string_view name, int index = -1) const {
        return page + PlaceOfSettingControl(name, index).center();
    }
    QPoint OnPanel(std::string_view name) const {
        return panel + PlaceOfSettingControl(name).center();
    }
    void ClickOnPage(std::string_view name, int index = -1) {
        x.Click(OnPage(name, index), toolOut);
    }

    // The motion page's still picture of camera 1 found on the screen; it
    // tells where the pages lie.
    void FindStillPicture() {
        const QRect pages = main_geometry::kSettingPages.translated(panel);
        QRect still;
        testkit::WaitUntil([&] {
            still = AreaOfColour(Screen().copy(pages), ColourOf(fleet, 1));
            return still.size() == QSize(320, 240);
        });
        ASSERT_EQ(still.size(), QSize(320, 240)) << "camera 1's still picture is not shown";
        picture = pages.topLeft() + still.topLeft();
        page = picture - PlaceOfSettingControl("picMotion").topLeft();
    }

    // Moves a drop-down list `steps` items down (up when negative) by the
    // mouse wheel, which opens no list.
    void Wheel(std::string_view combo, int steps) {
        const QPoint at = OnPage(combo);
        std::vector<std::string> args = {"mousemove", std::to_string(at.x()),
                                         std::to_string(at.y())};
        for (int i = 0; i < std::abs(steps); ++i) {
            args.insert(args.end(), {"click", steps > 0 ? "5" : "4"});
        }
        x.Tool(args, toolOut);
    }

    // A click on a check box's box (a click beside its caption is none).
    void ClickCheck(QPoint topLeftOfBox, int height = 24) {
        x.Click(topLeftOfBox + QPoint(8, height / 2), toolOut);
    }

    // The pages' area as it looks now.
    QImage Pages() const { return Screen().copy(main_geometry::kSettingPages.translated(panel)); }

    // A click on a node, and a wait until another page shows.
    void OpenPage(TreeRow row) {
        const QImage before = Pages();
        Open(row);
        EXPECT_TRUE(testkit::WaitUntil([&] { return Pages() != before; }))
            << "node " << row << " showed no other page";
    }

    // Apply, and a wait until it has run: the pointer parked on the tree,
    // the pages stop changing.
    void Apply() {
        x.Click(OnPanel("cmdApply"), toolOut);
        Park();
    }

    // The pointer away from every control (no hover look in a grab).
    void Park() {
        const QRect tree = main_geometry::kSettingTree.translated(panel);
        x.Tool({"mousemove", std::to_string(tree.center().x()), std::to_string(tree.bottom() - 10)},
               toolOut);
    }

    // A page's control as it looks once the screen has settled (two grabs
    // alike).
    QImage Settled(std::string_view name, int index = -1) {
        const QRect area = PlaceOfSettingControl(name, index).translated(page);
        QImage last = Screen().copy(area);
        QImage now;
        testkit::WaitUntil([&] {
            now = Screen().copy(area);
            const bool same = now == last;
            last = now;
            return same;
        });
        return now;
    }

    // The centre of a weekday's box on the schedule's weekday tab, found by
    // the box's dark edge in its column below the tabs' headers (no caption
    // reaches that column); null while it does not show.
    QPoint WeekdayBox(int day) {
        const QRect tabs = PlaceOfSettingControl("tabAddSchedule").translated(page);
        const QRect box = PlaceOfSettingControl("chkWeekDay", day);
        const QImage shown = Screen();
        const int column = tabs.left() + box.left() + 8;
        for (int y = tabs.top() + 20; y < tabs.bottom(); ++y) {
            if (qGray(shown.pixel(column, y)) < 200) {
                return QPoint(column, y + 6);
            }
        }
        return {};
    }

    // Add Region, then a drag on the picture from `from` to `to` (picture
    // pixels), through a point between them.
    void DrawRegion(QPoint from, QPoint to) {
        ClickOnPage("cmdAddRegion");
        const QPoint a = picture + from;
        const QPoint b = picture + to;
        const QPoint mid = (a + b) / 2;
        x.Tool({"mousemove", std::to_string(a.x()), std::to_string(a.y()), "mousedown", "1",
                "mousemove", std::to_string(mid.x()), std::to_string(mid.y()), "mousemove",
                std::to_string(b.x()), std::to_string(b.y()), "mouseup", "1"},
               toolOut);
    }

    // Whether the program's window `id` (as xdotool gives it) is shown.
    bool Shown(const std::string& id) {
        return x.Tool({"search", "--onlyvisible", "--pid", std::to_string(viewer->pid()), "--name",
                       "."},
                      toolOut)
                   .find(id) != std::string::npos;
    }

    // The mail page's server box's text, copied.
    std::string MailServerShown() {
        x.Click(OnPage("txtMailServer"), toolOut);
        x.Tool({"key", "ctrl+a"}, toolOut);
        return x.Copied(toolOut);
    }

    // The visible windows of the program named as the program.
    std::size_t TitledWindows() {
        const std::string found = x.Tool({"search", "--onlyvisible", "--pid",
                                          std::to_string(viewer->pid()), "--name", "^Pelorix Pro$"},
                                         toolOut);
        return static_cast<std::size_t>(std::count(found.begin(), found.end(), '\n'));
    }

    // System again, back to the live view, and Exit from the power menu;
    // the program ends by itself.
    void Quit() {
        x.Click(SkinElementCentre(skin, "System"), toolOut);
        ASSERT_TRUE(testkit::WaitUntil([&] {
            return AreaOfColour(Screen(), ColourOf(fleet, 1)).width() >=
                   kSingleViewPanel.width * 9 / 10;
        })) << "the live view does not come back";
        x.Click(SkinElementCentre(skin, "Power"), toolOut);
        x.Tool({"key", "--delay", "200", "Down", "Return"}, toolOut);
        ASSERT_EQ(viewer->WaitFor(3 * testkit::kPatience), 0) << on.Errors();
    }

    QImage Screen() const { return on.Screen(); }

    // A failed test leaves the screen it ended with where PV_PAGES_TEST_SAVE
    // says.
    void TearDown() override {
        if (HasFailure() && std::getenv("PV_PAGES_TEST_SAVE") != nullptr) {
            Screen().save(std::getenv("PV_PAGES_TEST_SAVE"));
        }
    }

    ViewerOnScreen on;
    testkit::CameraFleet& fleet = on.fleet;
    XProgram& x = on.x;
    testkit::TempFolder work;
    const std::filesystem::path& toolOut = on.toolOut;
    const std::filesystem::path& skin = on.skin;
    std::unique_ptr<testkit::ChildProcess>& viewer = on.program;
    QPoint panel;    // the settings panel's top left on the screen
    QPoint page;     // a settings page's top left
    QPoint picture;  // the motion page's still picture's top left
    int firstRowTop = 0;
    int rowHeight = 0;
};

TEST_F(PelorixProPagesOnX, RegionsDrawnWithTheMouseOnTheStillPicture) {
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(EnterSettings());
    Open(kRowMotionRegions);
    ASSERT_NO_FATAL_FAILURE(FindStillPicture());
    Wheel("cboDetectRegion", 1);

    // Each drag snaps to whole 8 x 8 blocks: ordered, clamped into the
    // picture, the newest red and the others yellow.
    struct Drawn {
        QPoint from, to;
        QRect region;  // inclusive picture pixels
    };
    const Drawn drawn[] = {
        {{200, 150}, {130, 100}, QRect(QPoint(128, 96), QPoint(207, 151))},   // backwards
        {{300, 230}, {400, 300}, QRect(QPoint(296, 224), QPoint(319, 239))},  // beyond the edges
        {{250, 20}, {250, 20}, QRect(QPoint(248, 16), QPoint(255, 23))},      // a click: one block
        {{90, 180}, {100, 200}, QRect(QPoint(88, 176), QPoint(103, 207))},
        {{20, 100}, {60, 130}, QRect(QPoint(16, 96), QPoint(63, 135))},
    };
    for (std::size_t n = 0; n < std::size(drawn); ++n) {
        SCOPED_TRACE(n + 1);
        DrawRegion(drawn[n].from, drawn[n].to);
        EXPECT_TRUE(testkit::WaitUntil([&] {
            const QImage now = Screen();
            for (std::size_t k = 0; k <= n; ++k) {
                if (!ShowsOutline(now, picture, drawn[k].region, k == n ? kRed : kYellow)) {
                    return false;
                }
            }
            return true;
        })) << "the outlines do not show the regions drawn";
    }

    // A sixth: the box of the five-region limit, and a drag draws nothing.
    const std::size_t before = TitledWindows();
    ClickOnPage("cmdAddRegion");
    ASSERT_TRUE(testkit::WaitUntil([&] { return TitledWindows() > before; }))
        << "no box for the sixth region";
    x.Tool({"key", "Return"}, toolOut);
    ASSERT_TRUE(testkit::WaitUntil([&] { return TitledWindows() == before; }));
    const QRect unarmed(QPoint(144, 184), QPoint(167, 207));
    x.Tool({"mousemove", std::to_string(picture.x() + 150), std::to_string(picture.y() + 190),
            "mousedown", "1", "mousemove", std::to_string(picture.x() + 160),
            std::to_string(picture.y() + 200), "mouseup", "1"},
           toolOut);

    // Delete: the chosen fifth goes, the first is chosen.
    ClickOnPage("cmdDeleteRegion");
    EXPECT_TRUE(testkit::WaitUntil([&] {
        const QImage now = Screen();
        return NoOutline(now, picture, drawn[4].region) &&
               ShowsOutline(now, picture, drawn[0].region, kRed) &&
               ShowsOutline(now, picture, drawn[3].region, kYellow);
    })) << "Delete Region did not take the chosen region away";
    EXPECT_TRUE(NoOutline(Screen(), picture, unarmed)) << "a drag without Add Region drew";

    // Clear All: no outline is left; the still picture stays.
    ClickOnPage("cmdClearAllRegion");
    EXPECT_TRUE(testkit::WaitUntil([&] {
        const QImage now = Screen();
        for (const Drawn& d : drawn) {
            if (!NoOutline(now, picture, d.region)) {
                return false;
            }
        }
        return AreaOfColour(now.copy(QRect(picture, QSize(320, 240))), ColourOf(fleet, 1)).size() ==
               QSize(320, 240);
    })) << "Clear All left outlines or the picture";
}

// An operator's work through the window's own controls: a region and the
// sensitivity, the alarm sound, a weekday schedule, a storage folder made in
// the folder dialog and the mail server, each page applied; Exit; a new
// start shows every page as it was left, and the program's files hold the
// values.
TEST_F(PelorixProPagesOnX, AnOperatorsWorkIsBackAfterARestart) {
    const std::filesystem::path sound = work.path() / "alarm.wav";
    testkit::WriteText(sound, "RIFF");
    const std::filesystem::path recordings = work.path() / "recordings";

    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(EnterSettings());
    Open(kRowMotionRegions);
    ASSERT_NO_FATAL_FAILURE(FindStillPicture());
    Wheel("cboDetectRegion", 1);
    const QRect region(QPoint(96, 80), QPoint(183, 143));
    DrawRegion({100, 80}, {180, 140});
    ASSERT_TRUE(testkit::WaitUntil([&] { return ShowsOutline(Screen(), picture, region, kRed); }))
        << "the region is not drawn";
    // The slider: its lowest value, then eleven steps up.
    const QRect slider = PlaceOfSettingControl("sldSensitivity").translated(page);
    x.Click(QPoint(slider.left() + 2, slider.center().y()), toolOut);
    x.Tool({"key", "Home"}, toolOut);
    for (int i = 0; i < 11; ++i) {
        x.Tool({"key", "Right"}, toolOut);
    }
    Apply();

    // The alarm sound: the box, and the file chosen in the dialog.
    OpenPage(kRowMotionActions);
    ClickCheck(PlaceOfSettingControl("chkPlayMusic").topLeft() + page);
    x.Click(OnPage("cmdBrowseMusic"), toolOut);
    const std::string browse = x.WaitForWindow("Browse", toolOut, viewer->pid());
    ASSERT_FALSE(browse.empty()) << "no file dialog";
    x.Tool({"windowfocus", "--sync", browse}, toolOut);
    x.Tool({"key", "--window", browse, "ctrl+a"}, toolOut);
    x.Tool({"type", "--window", browse, sound.string()}, toolOut);
    x.Tool({"key", "--window", browse, "Return"}, toolOut);
    // A Return taken by the name's completion list only completes it; the
    // dialog, still open, is given another.
    int polls = 0;
    ASSERT_TRUE(testkit::WaitUntil([&] {
        const bool open = Shown(browse);
        if (open && ++polls % 20 == 0) {
            x.Tool({"key", "--window", browse, "Return"}, toolOut);
        }
        return !open;
    })) << "the file dialog stays open";
    Apply();

    // A weekday schedule: the weekday tab by the wheel, Monday, Add.
    OpenPage(kRowSchedule);
    const QRect tabs = PlaceOfSettingControl("tabAddSchedule").translated(page);
    x.Tool({"mousemove", std::to_string(tabs.left() + 20), std::to_string(tabs.top() + 10), "click",
            "5"},
           toolOut);
    QPoint monday;
    ASSERT_TRUE(testkit::WaitUntil([&] {
        monday = WeekdayBox(2);
        return !monday.isNull();
    })) << "the weekday tab does not show";
    x.Click(monday, toolOut);
    x.Click(OnPage("cmdAddSchedule"), toolOut);
    Apply();

    // A storage folder: a new folder made in the folder dialog.
    OpenPage(kRowRecording);
    x.Click(OnPage("cmdAddPath"), toolOut);
    const std::string select = x.WaitForWindow("Choose a Recording Folder", toolOut, viewer->pid());
    ASSERT_FALSE(select.empty()) << "no folder dialog";
    const auto origin = [&](const std::string& window) {
        const std::string geometry = x.Tool({"getwindowgeometry", "--shell", window}, toolOut);
        const auto number = [&](const char* key) {
            const auto at = geometry.find(key);
            return at == std::string::npos ? 0 : std::atoi(geometry.c_str() + at + 2);
        };
        return QPoint(number("X="), number("Y="));
    };
    const QPoint selectAt = origin(select);
    x.Click(selectAt + QPoint(65, 354), toolOut);  // cmdNewFolder
    const std::string name = x.WaitForWindow("New Folder", toolOut, viewer->pid());
    ASSERT_FALSE(name.empty()) << "no new-folder dialog";
    x.Tool({"windowfocus", "--sync", name}, toolOut);
    x.Tool({"type", "--window", name, "recordings"}, toolOut);
    x.Click(origin(name) + QPoint(152, 73), toolOut);  // its OK
    ASSERT_TRUE(testkit::WaitUntil([&] {
        return std::filesystem::is_directory(recordings) && !Shown(name);
    })) << "the new folder is not made";
    x.Click(selectAt + QPoint(197, 354), toolOut);  // the dialog's OK
    ASSERT_TRUE(testkit::WaitUntil([&] { return !Shown(select); }))
        << "the folder dialog stays open";
    Apply();

    // The mail server.
    OpenPage(kRowEmail);
    x.Click(OnPage("txtMailServer"), toolOut);
    x.Tool({"key", "ctrl+a"}, toolOut);
    x.Tool({"type", "smtp.kit.test"}, toolOut);
    Apply();
    EXPECT_EQ(MailServerShown(), "smtp.kit.test");

    // Each page as loaded from what was applied.
    struct Shown {
        TreeRow row;
        std::string_view control;
        QImage before;
    };
    std::vector<Shown> shown = {{kRowMotionActions, "fraMotionOption", {}},
                                {kRowSchedule, "ListViewSchedule", {}},
                                {kRowRecording, "ListViewStorage", {}}};
    for (Shown& s : shown) {
        OpenPage(s.row);
        Park();
        s.before = Settled(s.control);
    }
    OpenPage(kRowMotionRegions);
    Park();
    const QImage sensitivity = Settled("sldSensitivity");
    const QImage regionList = Settled("ListViewMotionRegion");
    ASSERT_NO_FATAL_FAILURE(Quit());

    // The files: the camera profile and the general settings.
    GlobalState stored;
    InitDefaults(stored, on.setUp.folder.Path(), on.setUp.DataFolder(),
                 std::chrono::system_clock::now());
    ASSERT_TRUE(LoadMainIni(stored));
    ASSERT_TRUE(LoadCameraConfig(stored, stored.CfgFileName));
    const CameraRecord& camera = stored.Cameras(1);
    EXPECT_EQ(camera.DetectMode, 1);
    ASSERT_EQ(camera.DetectRegionCount, 1);
    EXPECT_EQ(QRect(QPoint(camera.DetectRegions(1).Left, camera.DetectRegions(1).Top),
                    QPoint(camera.DetectRegions(1).Right, camera.DetectRegions(1).Bottom)),
              region);
    EXPECT_EQ(camera.Sensitivity, 12);
    EXPECT_EQ(camera.PlayMusic, 1);
    EXPECT_EQ(camera.MusicFile, sound.string());
    ASSERT_EQ(camera.ScheduleCount, 1);
    EXPECT_EQ(camera.Schedules(1).MODE, 0);
    EXPECT_EQ(camera.Schedules(1).WeekOption, 2);
    ASSERT_GE(stored.StorageCount, 1);
    EXPECT_EQ(stored.StorageList(stored.StorageCount).Path, recordings.string());
    EXPECT_TRUE(stored.StorageList(stored.StorageCount).Checked);
    EXPECT_EQ(stored.MailServer, "smtp.kit.test");

    // Started again: every page shows what it showed before.
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_NO_FATAL_FAILURE(EnterSettings());
    Open(kRowMotionRegions);
    ASSERT_NO_FATAL_FAILURE(FindStillPicture());
    Park();
    EXPECT_TRUE(testkit::WaitUntil([&] { return ShowsOutline(Screen(), picture, region, kRed); }))
        << "the region is not back";
    EXPECT_EQ(Settled("sldSensitivity"), sensitivity) << "the sensitivity is not back";
    EXPECT_EQ(Settled("ListViewMotionRegion"), regionList) << "the region list is not back";
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.control);
        OpenPage(s.row);
        Park();
        EXPECT_EQ(Settled(s.control), s.before) << "the page does not show what it showed";
    }
    OpenPage(kRowEmail);
    EXPECT_EQ(MailServerShown(), "smtp.kit.test");
}

}  // namespace
}  // namespace pv::viewer
