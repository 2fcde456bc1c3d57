#include <gtest/gtest.h>

#include <QTreeWidget>

#include <algorithm>

#include "live_fixture.h"
#include "scripted_dispids.h"
#include "viewer/cameras/cameras.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer::test {
namespace {

using dispatch::Variant;
using ui::Milliseconds;

class WatchdogTest : public LiveFixture {
protected:
    void StartWith(int count, const std::function<void(int, CameraRecord&)>& edit) {
        WriteCameras(count, edit);
        ASSERT_EQ(Start(), StartOutcome::Running);
    }
    std::string Cell(int row) { return App().Form().pvlbPanel().Cell(row, 1); }
    std::string Connected() { return (*App().Context().texts.StatusPanelStrings)[15]; }
    std::string NotConnected() { return (*App().Context().texts.StatusPanelStrings)[16]; }
    Watchdog& Watch() { return static_cast<Cameras*>(App().Services().cameras)->StartAndWatch(); }
    int Runs(int slot) {
        const std::vector<std::string> lines = CamCalls(slot);
        return static_cast<int>(std::count(lines.begin(), lines.end(), "Run()"));
    }
};

TEST_F(WatchdogTest, StartUpStartsSavedCamerasAndGivesFamilyFiveItsPanel) {
    StartWith(2, [](int slot, CameraRecord& rec) {
        rec.Protocol = slot == 1 ? 1 : 5;
        rec.Enable = slot == 1;
    });
    // The start-up tick ran once during the start; it runs again here.
    App().Form().tmrCheck.SetEnabled(false);
    EXPECT_FALSE(App().Form().tmrStart.Enabled());
    ClearAllCalls();
    App().Form().tmrStart.SetEnabled(true);
    const int64_t before = Runtime().TickCount();
    Runtime().Advance(Milliseconds(500));
    EXPECT_FALSE(App().Form().tmrStart.Enabled());
    EXPECT_EQ(CamCalls(1), (std::vector<std::string>{"Status?", "Run()"}));
    const std::string panel2 = std::to_string(App().Form().PicCam(2).handle());
    EXPECT_EQ(Im4Calls(2), std::vector<std::string>{"DrawInto(" + panel2 + ",640,480)"});
    EXPECT_TRUE(CamCalls(2).empty());
    EXPECT_FALSE(State().Cameras(2).Enable);
    // The start (200 ms), 100 ms after it, 400 ms before the family-5 panel.
    EXPECT_EQ(Runtime().TickCount() - before, 500 + 200 + 100 + 400);
}

TEST_F(WatchdogTest, StoppedImageCameraIsStartedAgainAtEveryTick) {
    StartWith(2, [](int slot, CameraRecord& rec) { rec.Enable = slot == 2; });
    App().Form().tmrStart.SetEnabled(false);
    ClearAllCalls();
    CamOf(1).SetResult(kStatus, Variant::I4(0));
    CamOf(2).SetResult(kStatus, Variant::I4(0));
    Runtime().Advance(Milliseconds(5000));
    const int first = Runs(2);
    EXPECT_GE(first, 1);
    EXPECT_EQ(Runs(1), 0);  // not started: left alone
    EXPECT_EQ(Cell(0), NotConnected());
    EXPECT_EQ(Cell(1), NotConnected());
    Runtime().Advance(Milliseconds(5000));
    EXPECT_EQ(Runs(2), first + 1);
    Runtime().Advance(Milliseconds(5000));
    EXPECT_EQ(Runs(2), first + 2);
    // Running again but still trying to reach the camera: not started, and
    // not shown connected before the control reports a first picture.
    CamOf(2).SetResult(kStatus, Variant::I4(2));
    Runtime().Advance(Milliseconds(5000));
    EXPECT_EQ(Runs(2), first + 2);
    EXPECT_EQ(Cell(1), NotConnected());
    CamOf(2).Fire(kGetImageEvent, {Variant::I4(2)});
    Runtime().Advance(Milliseconds(5000));
    EXPECT_EQ(Cell(1), Connected());
    // Lost while the control goes on trying.
    CamOf(2).Fire(kGetImageEvent, {Variant::I4(3)});
    Runtime().Advance(Milliseconds(5000));
    EXPECT_EQ(Runs(2), first + 2);
    EXPECT_EQ(Cell(1), NotConnected());
}

TEST_F(WatchdogTest, Mpeg4CameraIsShownButNeverStartedHere) {
    StartWith(1, [](int, CameraRecord& rec) {
        rec.Protocol = 3;
        rec.Enable = true;
    });
    App().Form().tmrStart.SetEnabled(false);
    ZelOf(1).SetResult(kZelStatus, Variant::I4(1));
    State().Cameras(1).Connected = true;
    ClearAllCalls();
    Watch().CheckTick();
    EXPECT_FALSE(State().Cameras(1).Connected);
    EXPECT_EQ(Cell(0), NotConnected());
    EXPECT_EQ(ZelCalls(1), std::vector<std::string>{"Status()"});
    EXPECT_TRUE(CamCalls(1).empty());
    ZelOf(1).SetResult(kZelStatus, Variant::I4(4));
    Watch().CheckTick();
    EXPECT_TRUE(State().Cameras(1).Connected);
    EXPECT_EQ(Cell(0), Connected());
}

TEST_F(WatchdogTest, FamilyFiveByItsConnectedMember) {
    StartWith(2, [](int, CameraRecord& rec) { rec.Protocol = 5; });
    App().Form().tmrStart.SetEnabled(false);
    // A camera start redraws the status panel from the records; locked, the
    // window leaves the panel alone, so the cells show what the watchdog wrote.
    App().Context().window.UiState = kUiLocked;
    State().Cameras(1).Enable = false;
    State().Cameras(1).Connected = true;
    State().Cameras(2).Enable = true;
    Im4Of(1).SetResult(kIm4Connected, Variant::I4(1));
    Im4Of(2).SetResult(kIm4Connected, Variant::I4(0));
    ClearAllCalls();
    Watch().CheckTick();
    EXPECT_FALSE(State().Cameras(1).Connected);
    EXPECT_EQ(Cell(0), NotConnected());
    EXPECT_EQ(Cell(1), NotConnected());
    EXPECT_EQ(Im4Calls(2), (std::vector<std::string>{"Connected?", "Connected?", "PlayMode=1",
                                                     "ApplyPlayMode()"}));
    Im4Of(2).SetResult(kIm4Connected, Variant::I4(1));
    Watch().CheckTick();
    EXPECT_EQ(Cell(1), Connected());
    EXPECT_TRUE(State().Cameras(2).Connected);
}

TEST_F(WatchdogTest, FreeSlotLeavesItsCellAndOrderIsFollowed) {
    StartWith(3, [](int slot, CameraRecord& rec) { rec.Enable = slot == 3; });
    App().Form().tmrStart.SetEnabled(false);
    // A camera start redraws the status panel from the records; locked, the
    // window leaves the panel alone, so the cells show what the watchdog wrote.
    App().Context().window.UiState = kUiLocked;
    State().Cameras(2).Assign = false;
    App().Form().pvlbPanel().SetCell(1, 1, "untouched");
    // Position 1 shows slot 3.
    State().CameraOrder(1) = 3;
    State().CameraOrder(3) = 1;
    ClearAllCalls();
    Watch().CheckTick();
    EXPECT_EQ(Cell(1), "untouched");
    EXPECT_EQ(Runs(3), 1);
    EXPECT_EQ(Runs(1), 0);
}

// Without a window manager nothing may ever report the main window's
// activation: showing the window runs the first activation all the same, and
// its start timer starts the saved cameras.
TEST_F(WatchdogTest, AShownWindowThatIsNeverActivatedStartsItsCameras) {
    WriteCameras(3, [](int slot, CameraRecord& rec) { rec.Enable = slot != 2; });
    Program();
    App().Form().OnActivate = nullptr;
    ASSERT_EQ(Start(), StartOutcome::Running);
    EXPECT_FALSE(App().Context().window.FirstActivationPending);
    EXPECT_EQ(App().Context().window.UiState, kUiLive);
    EXPECT_TRUE(App().Form().tmrCheck.Enabled());
    EXPECT_FALSE(App().Form().tmrStart.Enabled());
    EXPECT_EQ(Runs(1), 1);
    EXPECT_EQ(Runs(2), 0);
    EXPECT_EQ(Runs(3), 1);
}

// The camera list's check boxes, changed as the operator changes them: a
// row's check box acts on the camera at that display position, not on the
// slot of that number; a change of a row's text starts or stops nothing.
TEST_F(WatchdogTest, TheCameraListsCheckBoxActsOnTheCameraAtThatPosition) {
    StartWith(3, [](int, CameraRecord& rec) { rec.Enable = true; });
    App().Form().tmrStart.SetEnabled(false);
    App().Form().tmrCheck.SetEnabled(false);
    auto& list = App().Form().ControlAs<QTreeWidget>("ListViewCamera");
    for (int row = 1; row <= 3; ++row) {
        auto* item = new QTreeWidgetItem(QStringList{QString("camera %1").arg(row)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        list.addTopLevelItem(item);
    }
    State().CameraOrder(3) = 1;
    State().CameraOrder(1) = 3;
    ClearAllCalls();
    list.topLevelItem(2)->setCheckState(0, Qt::Unchecked);
    EXPECT_FALSE(State().Cameras(1).Enable);
    EXPECT_TRUE(State().Cameras(3).Enable);
    EXPECT_EQ(CamCalls(1), std::vector<std::string>{"Stop()"});
    EXPECT_TRUE(CamCalls(3).empty());
    list.topLevelItem(2)->setText(0, "renamed");
    list.topLevelItem(0)->setText(1, "other column");
    EXPECT_EQ(CamCalls(1), std::vector<std::string>{"Stop()"});
    EXPECT_TRUE(CamCalls(3).empty());
    list.topLevelItem(2)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(State().Cameras(1).Enable);
    EXPECT_EQ(Runs(1), 1);
    EXPECT_EQ(Runs(3), 0);
}

}  // namespace
}  // namespace pv::viewer::test
