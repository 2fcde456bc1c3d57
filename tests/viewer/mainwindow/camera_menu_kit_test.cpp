// The camera menu's trigger captions read live from the trigger page of the
// kit's family-1 and family-2 cameras, through the real image control in the
// camera's slot.
#include <gtest/gtest.h>

#include <QMenu>

#include <array>
#include <string>

#include "http_server.h"
#include "live_fixture.h"
#include "ui_driver.h"
#include "viewer/core/forms/frm_main.h"
#include "web_admin_camera.h"

namespace pv::viewer::test {
namespace {

class CameraMenuKitTest : public LiveFixture {
protected:
    void StartAimed(std::int32_t family, const std::string& password) {
        StartWithRealImageControl(family, server.port(), password);
        State().Cameras(1).Connected = true;
        State().Cameras(1).SupplyTrig = true;
    }
    // The two trigger captions of the menu opened by a right click.
    std::array<std::string, 2> Captions() {
        ui::ToolBars& menus = App().Form().tbr();
        menus.Tools("ID_TRIG1").SetCaption("before 1");
        menus.Tools("ID_TRIG2").SetCaption("before 2");
        testkit::ui::ClickWidget(*App().Form().PicCam(1).widget(), {5, 5}, ui::kRightButton,
                                 &Runtime());
        EXPECT_NE(menus.OpenPopup(), nullptr);
        if (QMenu* menu = menus.OpenPopup()) {
            menu->close();
        }
        return {menus.Tools("ID_TRIG1").Caption(), menus.Tools("ID_TRIG2").Caption()};
    }

    testkit::HttpServer server;
    testkit::WebAdminCamera camera{server};
};

class CameraMenuKitFamilies : public CameraMenuKitTest,
                              public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(CameraMenuKitFamilies, TheCaptionsOfferTheOppositeOfEachOutputsState) {
    StartAimed(GetParam(), "secret");
    camera.setTriggers({1, 0});
    EXPECT_EQ(Captions(), (std::array<std::string, 2>{"Output 1 Off", "Output 2 On"}));
    camera.setTriggers({0, 1});
    EXPECT_EQ(Captions(), (std::array<std::string, 2>{"Output 1 On", "Output 2 Off"}));
    EXPECT_TRUE(Runtime().Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(TriggerPage, CameraMenuKitFamilies, ::testing::Values(1, 2));

// A camera that refuses the account cannot say: the captions stay.
TEST_F(CameraMenuKitTest, ARefusedReadKeepsTheCaptions) {
    StartAimed(1, "wrong");
    camera.setTriggers({1, 1});
    EXPECT_EQ(Captions(), (std::array<std::string, 2>{"before 1", "before 2"}));
    EXPECT_TRUE(Runtime().Boxes().empty());
}

}  // namespace
}  // namespace pv::viewer::test
