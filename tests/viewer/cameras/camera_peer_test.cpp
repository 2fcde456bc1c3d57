// The viewer's camera management against real peers: the image controls of
// the build's registry (no fakes) in the viewer on the harness, and four of
// the kit's loopback cameras of families 1, 2, 4 and 50. The viewer's own
// start-up starts each camera; each camera's picture reaches its panel, its
// connection shows in the camera's state, and a camera stopped and started
// again through the viewer streams to its panel once more.
#include <gtest/gtest.h>

#include <QImage>

#include <memory>

#include "camera_fleet.h"
#include "picture_kit.h"
#include "platform/dispatch/registry.h"
#include "platform/window/qt_host.h"
#include "platform/window/window.h"
#include "pv/viewer/core/view_modes.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer_fixture.h"
#include "waits.h"

namespace pv::viewer::test {
namespace {

constexpr int kPeerCameras = 4;

// True when most of the lower right quarter of `shown` (the camera's own
// colour, away from its white mark) is `colour`.
bool ShowsColour(const QImage& shown, QRgb colour) {
    if (shown.width() < 8 || shown.height() < 8) {
        return false;
    }
    const QImage rgb = shown.convertToFormat(QImage::Format_RGB32);
    int near = 0, all = 0;
    for (int y = rgb.height() / 2; y < rgb.height(); y += 2) {
        for (int x = rgb.width() / 2; x < rgb.width(); x += 2) {
            ++all;
            near += testkit::NearColour(rgb.pixel(x, y), colour) ? 1 : 0;
        }
    }
    return near * 10 >= all * 9;
}

class CameraPeerTest : public ViewerFixture {
protected:
    CameraPeerTest() : fleet_({.count = kPeerCameras, .families = {1, 2, 4, 50}}) {}

    ~CameraPeerTest() override {
        if (app_) {
            app_.reset();  // the controls end their threads before the cameras go
        }
    }

    // The viewer with the real controls and a profile of the fleet, started.
    void StartViewer() {
        ASSERT_TRUE(fleet_.WriteProfile(data.path()));
        app_ = std::make_unique<ViewerApp>(ViewerAppSetup{
            runtime_, factory_, display_, folder.Path(), data.path(), lockFolder.path(), {}});
        ASSERT_EQ(app_->Start(), StartOutcome::Running);
        ASSERT_TRUE(app_->ControlProblems().empty());
        // The watchdog is not part of this test: only the start starts.
        app_->Form().tmrCheck.SetEnabled(false);
        app_->Services().mainWindow->ChangeViewMode(kViewFour, 1, true);
    }

    QRgb ColourOf(int slot) const {
        const QImage& picture = fleet_.Picture(slot);
        return picture.pixel(picture.width() - 1, picture.height() - 1);
    }

    // Waits until the slot is connected and its panel shows its camera.
    bool Live(int slot) {
        return window::PumpUntil(
            [&] {
                return app_->State().Cameras(slot).Connected &&
                       ShowsColour(app_->Form().PicCam(slot).grab(), ColourOf(slot));
            },
            testkit::kPatience);
    }

    testkit::CameraFleet fleet_;
    ui::FakeRuntime runtime_;
    dispatch::RegistryControlFactory factory_{dispatch::DefaultRegistryPath().path};
    FakeDisplayModes display_;
    std::unique_ptr<ViewerApp> app_;
};

TEST_F(CameraPeerTest, EachFamilyStreamsToItsPanelAndStartsAgainAfterAStop) {
    StartViewer();
    for (int slot = 1; slot <= kPeerCameras; ++slot) {
        SCOPED_TRACE("family " + std::to_string(fleet_.Family(slot)));
        EXPECT_TRUE(app_->State().Cameras(slot).Enable);
        ASSERT_TRUE(Live(slot));
        EXPECT_GE(fleet_.Camera(slot).requests().size(), 1u);
    }
    // Stopped through the viewer: the control ends its stream (status 0,
    // which the control reports with its event 0).
    CameraServices& cameras = *app_->Services().cameras;
    for (int slot = 1; slot <= kPeerCameras; ++slot) {
        SCOPED_TRACE("family " + std::to_string(fleet_.Family(slot)));
        cameras.CamStop(slot);
        EXPECT_FALSE(app_->State().Cameras(slot).Enable);
        EXPECT_TRUE(window::PumpUntil(
            [&] {
                return !app_->State().Cameras(slot).Connected &&
                       app_->Slots().Cam(slot).Status() == 0;
            },
            testkit::kPatience));
    }
    // Started again: every panel streams once more.
    for (int slot = 1; slot <= kPeerCameras; ++slot) {
        cameras.CamStart(slot, true);
    }
    for (int slot = 1; slot <= kPeerCameras; ++slot) {
        SCOPED_TRACE("family " + std::to_string(fleet_.Family(slot)));
        EXPECT_TRUE(app_->State().Cameras(slot).Enable);
        ASSERT_TRUE(Live(slot));
    }
}

}  // namespace
}  // namespace pv::viewer::test
