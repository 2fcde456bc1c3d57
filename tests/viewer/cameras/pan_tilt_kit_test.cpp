// Pan/tilt elements against the pan/tilt pages of the kit's HTTP cameras,
// through the real image control in the camera's slot: the requests a
// family-1 and a family-3 camera receive, and the box a refused command
// shows when the control reports its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "http_server.h"
#include "live_fixture.h"
#include "pan_tilt_pages.h"
#include "viewer/core/forms/frm_main.h"
#include "waits.h"

namespace pv::viewer::test {
namespace {

class PanTiltKitTest : public LiveFixture {
protected:
    void StartAimed(std::int32_t family, const std::string& password) {
        StartWithRealImageControl(family, server.port(), password,
                                  [](CameraRecord& rec) { rec.SupplyPT = true; });
    }
    bool PumpUntil(const std::function<bool()>& condition) {
        return testkit::WaitUntil([&] {
            Runtime().DoEvents();
            return condition();
        });
    }

    testkit::HttpServer server;
    testkit::PanTiltPages pages{server};
};

TEST_F(PanTiltKitTest, AFamily1CameraReceivesTheDiagonalStep) {
    StartAimed(1, "secret");
    ClickSkin("PT-RD");
    ASSERT_TRUE(pages.waitForCommands(2, testkit::kPatience));
    EXPECT_EQ(pages.commands().back(),
              "POST /pantiltcontrol.cgi "
              "PanSingleMoveDegree=1&TiltSingleMoveDegree=1&PanTiltSingleMove=8");
    ClickSkin("PT-S");
    ASSERT_TRUE(pages.waitForCommands(4, testkit::kPatience));
    EXPECT_EQ(pages.commands().back(), "POST /pantiltcontrol.cgi PanTiltSwingMode=2");
    // Ends that succeed show nothing.
    for (int pass = 0; pass < 20; ++pass) {
        Runtime().DoEvents();
    }
    EXPECT_TRUE(Runtime().Boxes().empty());
}

TEST_F(PanTiltKitTest, AFamily3CameraReceivesADiagonalAsTwoDirections) {
    StartAimed(3, "secret");
    ClickSkin("PT-LD");
    ASSERT_TRUE(pages.waitForCommands(2, testkit::kPatience));
    // Each command runs on a worker of its own, so the two may overlap on the
    // camera and arrive in either order.
    std::vector<std::string> sent = pages.commands();
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"GET /goform/CfgPT_Direction?f_PT_DIRECTION=down",
                                              "GET /goform/CfgPT_Direction?f_PT_DIRECTION=left"}));
}

TEST_F(PanTiltKitTest, ARefusedCommandShowsTheCamerasHttpError) {
    StartAimed(1, "wrong");
    ClickSkin("PT-U");
    ASSERT_TRUE(PumpUntil([&] { return !Runtime().Boxes().empty(); }));
    EXPECT_EQ(Runtime().Boxes()[0].prompt,
              "HTTP 401: Not authorised: check the user name and password : Camera 1");
    EXPECT_TRUE(pages.commands().empty());
}

}  // namespace
}  // namespace pv::viewer::test
