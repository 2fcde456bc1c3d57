// `make run` as a newcomer sees it: scripts/run-main.sh starts the demo's
// sixteen kit cameras and the viewer on a real X server; in the
// sixteen-panel layout every panel shows its own camera's picture, moving
// (two grabs a second apart differ in every panel). When the viewer ends, the demo's
// temporary data folder goes with it, and the operator's own data folder
// has not been touched.
#include <gtest/gtest.h>
#include <signal.h>

#include <QImage>
#include <QRect>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "live_pictures.h"
#include "picture_kit.h"
#include "screen_colours.h"
#include "temp_folder.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/mainwindow/layout_tables.h"
#include "waits.h"
#include "x_screen.h"
#include "xvfb.h"

namespace pv::viewer {
namespace {

using namespace std::chrono_literals;

constexpr QRect kScreen(0, 0, 1024, 768);
// Kept off each panel's edges: the view's exact place in the window depends
// on the tab control's frame.
constexpr int kInset = 10;

// Pixels that differ clearly (beyond a scaler's and a JPEG's error) between
// two pictures of the same size.
int ChangedPixels(const QImage& before, const QImage& after) {
    int changed = 0;
    for (int y = 0; y < before.height(); ++y) {
        for (int x = 0; x < before.width(); ++x) {
            const QRgb a = before.pixel(x, y);
            const QRgb b = after.pixel(x, y);
            changed += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                                   std::abs(qBlue(a) - qBlue(b)) >
                               60
                           ? 1
                           : 0;
        }
    }
    return changed;
}

// Whether a panel shows camera `number`'s demo picture: a good part of it in
// the colours of that camera's stripes.
bool ShowsCamera(const QImage& panel, int number) {
    const auto [dark, light] = testkit::LiveStripeColours(number);
    int near = 0;
    for (int y = 0; y < panel.height(); ++y) {
        for (int x = 0; x < panel.width(); ++x) {
            const QRgb pixel = panel.pixel(x, y);
            near += testkit::NearColour(pixel, dark, 20) || testkit::NearColour(pixel, light, 20);
        }
    }
    return near * 10 >= panel.width() * panel.height() * 3;
}

// The value of "NAME=value" in xdotool's --shell output.
int ShellValue(const std::string& output, const std::string& name) {
    const auto at = output.find(name + "=");
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + name.size() + 1);
}

TEST(RunMain, TheDemoShowsSixteenMovingPanelsAndKeepsItsFilesToItself) {
    testkit::Xvfb xvfb;
    ASSERT_FALSE(xvfb.display().empty()) << "Xvfb did not start";
    testkit::TempFolder work;          // the tools' output
    testkit::TempFolder tmp;           // the script's TMPDIR: the demo's data folder goes here
    testkit::TempFolder operatorData;  // XDG_DATA_HOME: the operator's own, not the demo's
    testkit::TempFolder runtime;       // XDG_RUNTIME_DIR: the instance lock
    std::vector<std::string> env = xvfb.Environment();
    env.push_back("TMPDIR=" + tmp.path().string());
    env.push_back("XDG_DATA_HOME=" + operatorData.path().string());
    env.push_back("XDG_RUNTIME_DIR=" + runtime.path().string());
    const std::filesystem::path errors = work / "script.txt";
    testkit::ChildProcess script(
        {"/bin/bash", std::string(PV_SOURCE_DIR) + "/scripts/run-main.sh", PV_BINARY_DIR},
        {.env = env, .stdoutFile = errors.string() + ".out", .stderrFile = errors.string()});
    ASSERT_TRUE(script.started());

    // The kit cameras encode their pictures first (long under the
    // sanitizers), then write the demo's camera profile.
    const auto profileWritten = [&] {
        for (const std::string& entry : testkit::FolderEntries(tmp.path())) {
            if (std::filesystem::exists(tmp / entry / "pelorixpro" / "pelorixpro.ini")) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(testkit::WaitUntil(profileWritten, 4 * testkit::kPatience))
        << testkit::ReadText(errors);

    XProgram x(env);
    const std::filesystem::path toolOut = work / "xdotool.txt";
    const std::string window = x.WaitForWindow("Pelorix Pro", toolOut);
    ASSERT_FALSE(window.empty()) << testkit::ReadText(errors);
    const std::string pid = x.Tool({"getwindowpid", window}, toolOut);
    const pid_t viewer = static_cast<pid_t>(std::atoi(pid.c_str()));
    ASSERT_GT(viewer, 0) << pid;
    struct EndViewer {
        pid_t pid;
        ~EndViewer() { kill(pid, SIGTERM); }
    } endViewer{viewer};
    const std::string geometry = x.Tool({"getwindowgeometry", "--shell", window}, toolOut);
    const QPoint origin(ShellValue(geometry, "X"), ShellValue(geometry, "Y"));
    ASSERT_GE(origin.x(), 0) << geometry;

    // Sixteen panels.
    const std::filesystem::path skin =
        std::filesystem::path(PV_BINARY_DIR) / "viewer" / "Lang" / "Standard" / "MainSkin.skn";
    x.Click(origin + SkinElementCentre(skin, "Mode-8"), toolOut);
    const PagePanels panels =
        PanelsOf(kViewSixteen, 1, origin + main_geometry::kTabMain.topLeft(), 16);
    ASSERT_EQ(panels.size(), 16u);

    // Every panel shows its camera, and moves: two grabs a second apart
    // differ in each.
    std::vector<int> elsewhere, still;
    testkit::WaitUntil(
        [&] {
            const QImage before = Grab(xvfb.display(), kScreen);
            std::this_thread::sleep_for(1s);
            const QImage after = Grab(xvfb.display(), kScreen);
            elsewhere.clear();
            still.clear();
            for (const auto& [position, rect] : panels) {
                const QRect inner = rect.adjusted(kInset, kInset, -kInset, -kInset);
                if (!ShowsCamera(after.copy(inner), position)) {
                    elsewhere.push_back(position);
                }
                if (ChangedPixels(before.copy(inner), after.copy(inner)) * 20 <
                    inner.width() * inner.height()) {
                    still.push_back(position);
                }
            }
            return elsewhere.empty() && still.empty();
        },
        3 * testkit::kPatience);
    EXPECT_TRUE(elsewhere.empty()) << "panels without their camera: " << Positions(elsewhere);
    EXPECT_TRUE(still.empty()) << "panels that do not move: " << Positions(still);

    // The viewer ends; the script ends with it and takes the demo's data
    // folder (and its cameras) away.
    kill(viewer, SIGTERM);
    EXPECT_EQ(script.WaitFor(3 * testkit::kPatience), 0) << testkit::ReadText(errors);
    EXPECT_TRUE(testkit::FolderEntries(tmp.path()).empty());
    EXPECT_TRUE(testkit::FolderEntries(operatorData.path()).empty());
}

}  // namespace
}  // namespace pv::viewer
