// Pelorix Pro under a real X server with two family-4 kit cameras streaming
// live pictures, their firmware upgraded from the Tools page of the settings
// window as an operator does it (the camera chosen, the file chosen in the
// file dialog, Update): camera 1 takes the whole file byte for byte, is told
// to finish and restarts while the dialog counts down, and streams again.
// (A camera that stops reading in the middle of the upload is driven on the
// harness, FirmwareKitTest.)
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <QImage>

#include <array>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "camera_fleet.h"
#include "child_process.h"
#include "firmware_upload_page.h"
#include "http_server.h"
#include "loopback_listener.h"
#include "pv/viewer/core/view_modes.h"
#include "screen_colours.h"
#include "temp_folder.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer_on_screen.h"
#include "waits.h"
#include "web_form_camera.h"
#include "x_screen.h"

namespace pv::viewer {
namespace {

constexpr char kTitle[] = "Pelorix Pro";

// Places in the settings panel: the tree's row of the Tools page (the
// seventh row of the tree as the settings mode shows it) and the Tools
// page's file choice and Update as the page lays them out.
QPoint ToolsNode() {
    return main_geometry::kSettingTree.topLeft() + QPoint(100, 9 + 5 * 14);
}
const QPoint kToolsBrowse = main_geometry::kSettingPages.topLeft() + QPoint(92, 158);
const QPoint kToolsUpdate = main_geometry::kSettingPages.topLeft() + QPoint(247, 158);

TEST(PelorixProFirmwareOnX, UpgradeOverHttpFromTheToolsPage) {
    // Camera 1's pages: the upload, the finish answer, the login and the
    // restart of a family-4 camera.
    testkit::HttpServer pages;
    testkit::WebFormCameraConfig form;
    form.family = 4;
    form.userName = "kit";
    form.password = "kit";
    testkit::WebFormCamera camera1(pages, form);
    testkit::FirmwareUploadPage upload(pages, "/goform/update", {"HTTP/1.0 200 OK\r\n\r\n"});
    const testkit::HttpResponse finished = testkit::Respond(testkit::HttpText(
        "HTTP/1.0 200 OK", {"Content-Type: text/plain", "Content-Length: 10"}, "finish=1\r\n"));
    pages.route("/goform/finish", finished);
    pages.route("goform/finish", finished);
    const std::vector<std::string> paths = {"/goform/update", "/goform/finish", "goform/finish",
                                            "/goform/login", "/cgi-bin/"};
    ViewerOnScreen on(testkit::FleetOptions{.count = 2,
                                            .families = {4},
                                            .pictures = testkit::FleetPictures::kLive,
                                            .otherPages = {{1, paths, pages.port()}}},
                      PV_PELORIXPRO, PV_CLASS_REGISTRY_FILE);
    const std::filesystem::path firmware = on.setUp.folder.Path() / "kit.bin";
    const std::string image = testkit::KitFirmwareImage(1024 * 1024);
    std::ofstream(firmware, std::ios::binary) << image;
    ASSERT_TRUE(on.Start({.viewFromCameraOne = false}));
    testkit::CameraFleet& fleet = on.fleet;
    XProgram& x = on.x;
    const std::filesystem::path& toolOut = on.toolOut;
    testkit::ChildProcess& viewer = *on.program;
    const std::string& main = on.window;
    const QPoint panel = on.view;
    for (int i = 1; i <= fleet.Count(); ++i) {
        ASSERT_TRUE(fleet.Camera(i).waitForPictures(5, 3 * testkit::kPatience))
            << "camera " << i << " is not fetched";
    }

    // The program's other window of its title: a message box.
    const auto messageBox = [&] {
        std::string box;
        testkit::WaitUntil(
            [&] {
                std::istringstream found(x.Tool(
                    {"search", "--all", "--onlyvisible", "--pid", std::to_string(viewer.pid()),
                     "--name", std::string("^") + kTitle + "$"},
                    toolOut));
                for (std::string id; std::getline(found, id);) {
                    if (!id.empty() && id != main) {
                        box = id;
                        return true;
                    }
                }
                return false;
            },
            4 * testkit::kPatience);
        return box;
    };
    // The chosen camera's file, Update; the box of the message at the
    // dialog's end (its place on the screen), closed.
    const auto upgrade = [&](const std::filesystem::path& file) {
        x.Click(panel + kToolsBrowse, toolOut);
        EXPECT_TRUE(x.AnswerFileDialog(
            "Open Profile", file, viewer.pid(),
            [&] { return !x.Shown("Open Profile", viewer.pid(), toolOut); }, toolOut))
            << "no file dialog";
        x.Click(panel + kToolsUpdate, toolOut);
        const std::string box = messageBox();
        if (box.empty()) {
            return QRect();
        }
        const QRect shown = x.WindowGeometry(box, toolOut);
        x.Tool({"windowfocus", "--sync", box}, toolOut);
        x.Tool({"key", "--window", box, "Return"}, toolOut);
        EXPECT_TRUE(testkit::WaitUntil([&] {
            return x.Tool({"search", "--all", "--onlyvisible", "--pid",
                           std::to_string(viewer.pid()), "--name", std::string("^") + kTitle + "$"},
                          toolOut)
                       .find(box) == std::string::npos;
        })) << "the message box stays";
        return shown;
    };

    on.Click("System");
    x.Click(panel + ToolsNode(), toolOut);

    // Camera 1: the whole file, the finish, the restart and the countdown.
    const int before1 = fleet.Camera(1).connectionCount();
    const QRect upgraded = upgrade(firmware);
    ASSERT_FALSE(upgraded.isEmpty()) << "the dialog did not end with its message";
    const std::vector<testkit::ReceivedUpload> uploads = upload.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_TRUE(uploads[0].file == image) << "the file arrived changed";
    EXPECT_EQ(camera1.resets(), 1);

    // The camera is started again, and both cameras stream to their panels.
    EXPECT_TRUE(testkit::WaitUntil([&] { return fleet.Camera(1).connectionCount() > before1; }))
        << "the camera was not started again";
    on.Click("System");
    on.Click("Mode-2");
    const std::vector<int> notLive =
        PanelsNotLive([&] { return on.Screen(); }, PanelsOf(kViewFour, 1, panel, fleet.Count()),
                      3 * testkit::kPatience);
    EXPECT_TRUE(notLive.empty()) << "panels without their moving camera: " << Positions(notLive);

    kill(viewer.pid(), SIGTERM);
    EXPECT_EQ(viewer.WaitFor(3 * testkit::kPatience), 0) << on.Errors();
}

}  // namespace
}  // namespace pv::viewer
