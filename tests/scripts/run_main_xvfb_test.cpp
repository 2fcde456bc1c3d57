// `make run` as a newcomer sees it: scripts/run-main.sh starts the demo's
// sixteen kit cameras and the viewer on a real X server; in the
// sixteen-panel layout every panel shows its own camera's picture, moving
// (later grabs differ from a first in every panel). When the viewer ends, the demo's
// temporary data folder goes with it, and the operator's own data folder
// has not been touched.
#include <gtest/gtest.h>
#include <signal.h>

#include <QImage>
#include <QRect>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "child_process.h"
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

constexpr QRect kScreen(0, 0, 1024, 768);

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
    const QPoint origin = x.WindowGeometry(window, toolOut).topLeft();
    ASSERT_GE(origin.x(), 0) << testkit::ReadText(toolOut);

    // Sixteen panels.
    const std::filesystem::path skin =
        std::filesystem::path(PV_BINARY_DIR) / "viewer" / "Lang" / "Standard" / "MainSkin.skn";
    x.Click(origin + SkinElementCentre(skin, "Mode-8"), toolOut);
    const PagePanels panels =
        PanelsOf(kViewSixteen, 1, origin + main_geometry::kTabMain.topLeft(), 16);
    ASSERT_EQ(panels.size(), 16u);

    // Every panel shows its camera, and moves: each differs from a first
    // grab.
    const std::vector<int> notLive = PanelsNotLive([&] { return Grab(xvfb.display(), kScreen); },
                                                   panels, 3 * testkit::kPatience);
    EXPECT_TRUE(notLive.empty()) << "panels without their moving camera: " << Positions(notLive);

    // The viewer ends; the script ends with it and takes the demo's data
    // folder (and its cameras) away.
    kill(viewer, SIGTERM);
    EXPECT_EQ(script.WaitFor(3 * testkit::kPatience), 0) << testkit::ReadText(errors);
    EXPECT_TRUE(testkit::FolderEntries(tmp.path()).empty());
    EXPECT_TRUE(testkit::FolderEntries(operatorData.path()).empty());
}

}  // namespace
}  // namespace pv::viewer
