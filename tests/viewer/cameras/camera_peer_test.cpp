// The viewer's camera management against real peers: the image controls of
// the build's registry (no fakes) in the viewer on the harness, and four of
// the kit's loopback cameras of families 1, 2, 4 and 50. The viewer's own
// start-up starts each camera; each camera's picture reaches its panel, its
// connection shows in the camera's state, and a camera stopped and started
// again through the viewer streams to its panel once more.
#include <gtest/gtest.h>

#include <QImage>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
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
    explicit CameraPeerTest(testkit::FleetOptions options = {.count = kPeerCameras,
                                                             .families = {1, 2, 4, 50}})
        : fleet_(std::move(options)) {}

    ~CameraPeerTest() override {
        if (app_) {
            app_.reset();  // the controls end their threads before the cameras go
        }
    }

    // The viewer with the real controls and a profile of the fleet, started.
    void StartViewer() {
        ASSERT_NO_FATAL_FAILURE(StartViewerOnly());
        // The watchdog is not part of this test: only the start starts.
        app_->Form().tmrCheck.SetEnabled(false);
        app_->Services().mainWindow->ChangeViewMode(kViewFour, 1, true);
    }

    void StartViewerOnly() {
        ASSERT_TRUE(fleet_.WriteProfile(data.path()));
        app_ = std::make_unique<ViewerApp>(ViewerAppSetup{
            runtime_, factory_, display_, folder.Path(), data.path(), lockFolder.path(), {}});
        ASSERT_EQ(app_->Start(), StartOutcome::Running);
        ASSERT_TRUE(app_->ControlProblems().empty());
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

// The faults an operator meets: a camera that refuses the account, one that
// is down, and one that drops while it streams. The camera list and the
// state say what the control reported, with the watchdog running as it does
// in the program.
class ConnectionFaultsTest : public CameraPeerTest {
protected:
    ConnectionFaultsTest()
        : CameraPeerTest({.count = 3, .families = {1, 2, 1}, .refusingLogin = {2}}) {}

    std::string Cell(int slot) { return app_->Form().pvlbPanel().Cell(slot - 1, 1); }
    std::string StatusText(int index) {
        return (*app_->Context().texts.StatusPanelStrings)[static_cast<std::size_t>(index - 1)];
    }
    std::string EventText(int message) {
        return app_->Context().texts.EventTexts[static_cast<std::size_t>(message - 1)];
    }
    std::vector<std::string> Logged(int slot) {
        std::vector<std::string> rows;
        QTreeWidget& list = app_->Form().lvLogList(slot);
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            rows.push_back(list.topLevelItem(i)->text(2).toStdString());
        }
        return rows;
    }
    // Pumps for a few of the watchdog's ticks (on the fake clock), checking
    // `never` after each pumped round.
    void RunWatchdog(int ticks, const std::function<void()>& check) {
        for (int tick = 0; tick < ticks; ++tick) {
            runtime_.Advance(ui::Milliseconds(5000));
            window::PumpUntil([] { return false; }, std::chrono::milliseconds(200));
            check();
        }
    }
};

TEST_F(ConnectionFaultsTest, RefusedDownAndDroppedCamerasAreNeverShownConnected) {
    fleet_.Drop(3);  // down from the start
    ASSERT_NO_FATAL_FAILURE(StartViewerOnly());
    app_->Services().mainWindow->ChangeViewMode(kViewFour, 1, true);
    ASSERT_TRUE(Live(1));
    const std::string refused = EventText(8);
    ASSERT_TRUE(window::PumpUntil(
        [&] {
            const std::vector<std::string> rows = Logged(2);
            return std::find(rows.begin(), rows.end(), refused) != rows.end();
        },
        testkit::kPatience));
    const int refusedConnections = fleet_.Camera(2).connectionCount();
    const auto neverConnected = [&] {
        for (const int slot : {2, 3}) {
            EXPECT_FALSE(app_->State().Cameras(slot).Connected) << slot;
            EXPECT_EQ(Cell(slot), StatusText(17)) << slot;
        }
    };
    RunWatchdog(4, neverConnected);
    // The refused camera is stopped once, with one row, and not tried again.
    const std::vector<std::string> rows = Logged(2);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), refused), 1);
    EXPECT_FALSE(app_->State().Cameras(2).Enable);
    EXPECT_EQ(fleet_.Camera(2).connectionCount(), refusedConnections);

    // Camera 1 drops while it streams: disconnected by the control's report,
    // long before any time-out of the stream, its last picture gone from the
    // panel, and connected again when it is back.
    EXPECT_EQ(Cell(1), StatusText(16));
    fleet_.Drop(1);
    EXPECT_TRUE(window::PumpUntil(
        [&] {
            return !app_->State().Cameras(1).Connected &&
                   !ShowsColour(app_->Form().PicCam(1).grab(), ColourOf(1));
        },
        testkit::kPatience))
        << "still connected, or its last picture stays";
    RunWatchdog(1, [&] { EXPECT_EQ(Cell(1), StatusText(17)); });
    const std::vector<std::string> dropRows = Logged(1);
    EXPECT_NE(std::find(dropRows.begin(), dropRows.end(), EventText(16)), dropRows.end());
    fleet_.Restore(1);
    ASSERT_TRUE(Live(1));
    RunWatchdog(1, [&] { EXPECT_EQ(Cell(1), StatusText(16)); });
    // The camera that was down comes up and is shown once it streams.
    fleet_.Restore(3);
    EXPECT_TRUE(Live(3));
}

}  // namespace
}  // namespace pv::viewer::test
