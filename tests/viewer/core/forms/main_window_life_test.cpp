// The main window's life on fake controls: the frame interval per number of
// cameras, the first activation once, camera events and camera timers
// ignored from the first step of the unload, and the unload's order with a
// bounded wait for an image control that never stops.
#include "imagecontrol/control/iimage_members.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/mainwindow/display_delay.h"
#include "viewer_fixture.h"

namespace pv::viewer::test {
namespace {

namespace image = imagecontrol::dispid;

// Services that only write down what was asked of them, in one journal.
struct Journal {
    // Both services append to the same list, so the order of a camera call and a recording call
    // can be compared, as in "CamStop 2" before "StopMusic 2".
    std::vector<std::string> lines;
};

// Calls that the tests look at are written down as a name followed by its arguments; the remaining
// overrides do nothing and leave no trace, so a comparison of the whole journal does not notice
// them.
class JournalCameras : public CameraServices {
public:
    explicit JournalCameras(Journal& j) : j_(j) {}
    void InitialCamSetting() override { j_.lines.push_back("InitialCamSetting"); }
    void PutSettingToCamera(int slot) override {
        j_.lines.push_back("PutSettingToCamera " + std::to_string(slot));
    }
    // The second argument is not written down, so the journal tells that a camera was started but
    // not how.
    void CamStart(int slot, bool) override {
        j_.lines.push_back("CamStart " + std::to_string(slot));
    }
    void CamStop(int slot) override { j_.lines.push_back("CamStop " + std::to_string(slot)); }
    void ImageEvent(int slot, std::int32_t code) override {
        j_.lines.push_back("ImageEvent " + std::to_string(slot) + " " + std::to_string(code));
    }
    void AddCamera(int) override {}
    void SearchDevices() override {}
    void SearchListMouseUp(int) override {}
    void SearchListDoubleClick() override {}
    void ChangeDeviceAddress() override {}
    void DeleteCamera() override {}
    std::string NextFreeListKey(const QTreeWidget&) override { return {}; }
    void SendPanTilt(int, std::int16_t) override {}

private:
    Journal& j_;
};

// Stopping music and saving logs go into the journal. The rest does nothing, and the calls that
// return a bool report false, so no recording starts and no setting counts as applied.
class JournalRecording : public RecordingServices {
public:
    explicit JournalRecording(Journal& j) : j_(j) {}
    void StopMusic(int slot) override { j_.lines.push_back("StopMusic " + std::to_string(slot)); }
    // The number of rows is part of the line, which lets a test tell an empty event list from a
    // filled one.
    void SaveLog(int position, int rows) override {
        j_.lines.push_back("SaveLog " + std::to_string(position) + " " + std::to_string(rows));
    }
    void AddEvent(int, const std::string&) override {}
    bool StartRecord(int, std::int32_t) override { return false; }
    void StopRecord(int) override {}
    void ToggleManualRecord(int) override {}
    void ToggleScheduleRecord(int) override {}
    void ToggleMotionRecord(int) override {}
    void SetOutputTrigger(int, int, bool) override {}
    bool CheckStorage(int) override { return false; }
    bool CheckStorage2(int) override { return false; }
    void MotionReaction(int) override {}
    void ShowPlaybackMenu() override {}
    bool ApplyMotionSetting() override { return false; }
    bool ApplyMotionFunction() override { return false; }
    bool ApplySchedule() override { return false; }
    bool ApplyRecordSetting() override { return false; }

private:
    Journal& j_;
};

class MainWindowLifeTest : public ViewerFixture {
protected:
    // Journal services in place of the cameras' and recording's, and the
    // image controls' events handed to the cameras' image event.
    void UseJournal() {
        // The services are set by address and stay owned by the fixture. This has to happen before
        // Start, or the calls made during the load would go to the real services and be missing
        // from the journal.
        App().Services().cameras = &cameras_;
        App().Services().recording = &recording_;
        App().Router().On(ControlKind::Image, imagecontrol::event::GetImageEvent,
                          [this](int slot, std::span<const dispatch::Variant> args) {
                              // An event without arguments is written down with code 0 instead of
                              // reading past the end of the span.
                              cameras_.ImageEvent(slot, args.empty() ? 0 : args[0].i4());
                          });
    }
    std::vector<std::string> Lines(std::string_view prefix) const {
        std::vector<std::string> found;
        for (const std::string& line : journal.lines) {
            // Searching backwards from position 0 can match at the start of the line alone, so
            // this is a test for the prefix. "CamStop 1" would therefore also find "CamStop 10".
            if (line.rfind(prefix, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }

    // Declared before the two services that hold a reference to it, so it is built before them and
    // destroyed after them.
    Journal journal;

private:
    JournalCameras cameras_{journal};
    JournalRecording recording_{journal};
};

// A number of cameras in the profile and the interval that the image controls must then get.
struct DelayCase {
    int cameras;
    std::int32_t delay;
};

class DisplayDelay : public MainWindowLifeTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(DisplayDelay, EveryImageControlGetsTheIntervalOfTheCameraCount) {
    // The profile must be written before Start, since the camera count is read from it.
    WriteProfile(GetParam().cameras);
    UseJournal();
    ASSERT_EQ(Start(), StartOutcome::Running);
    EXPECT_EQ(State().CamCount, GetParam().cameras);
    const auto images = Program().controls.Images();
    ASSERT_EQ(images.size(), 17u);  // Cam(1..16) and camTemp
    for (int slot = 1; slot <= 16; ++slot) {
        // The fakes count from 0 and the slots from 1, so slot 1 is entry 0. Unused slots get the
        // interval too: with 4 cameras the controls 5 to 16 also receive 50.
        const auto puts = images[static_cast<std::size_t>(slot - 1)]->CallsTo(image::DisplayDelay);
        ASSERT_EQ(puts.size(), 1u) << slot;
        EXPECT_EQ(puts[0].args[0].i4(), GetParam().delay) << slot;
    }
    // The probe control gets its time-out, not the interval.
    EXPECT_TRUE(images[16]->CallsTo(image::DisplayDelay).empty());
    ASSERT_EQ(images[16]->CallsTo(image::TimeOut).size(), 1u);
    EXPECT_EQ(images[16]->CallsTo(image::TimeOut)[0].args[0].i4(), 10);
    // One settings push per camera, in slot order; the list has a row each.
    std::vector<std::string> pushes;
    // With no cameras the loop does not run and the expected list is empty, so a single push would
    // fail that case.
    for (int slot = 1; slot <= GetParam().cameras; ++slot) {
        pushes.push_back("PutSettingToCamera " + std::to_string(slot));
    }
    EXPECT_EQ(Lines("PutSettingToCamera"), pushes);
    EXPECT_EQ(App().Form().pvlbPanel().RowCount(), GetParam().cameras);
}

// The values sit on the edges of the bands: up to 4 cameras give 50, 5 to 8 give 66, 9 to 12 give
// 100, and 13 to 16 give 120. A limit moved by one breaks a case here.
INSTANTIATE_TEST_SUITE_P(CameraCounts, DisplayDelay,
                         ::testing::Values(DelayCase{0, 50}, DelayCase{4, 50}, DelayCase{5, 66},
                                           DelayCase{8, 66}, DelayCase{9, 100}, DelayCase{12, 100},
                                           DelayCase{13, 120}, DelayCase{16, 120}));

// Checks the function alone, without a window, so a failure here points to the table and not to
// the way the interval reaches the controls.
TEST(DisplayDelayTable, FollowsTheCameraCount) {
    EXPECT_EQ(DisplayDelayFor(0), 50);
    EXPECT_EQ(DisplayDelayFor(4), 50);
    EXPECT_EQ(DisplayDelayFor(5), 66);
    EXPECT_EQ(DisplayDelayFor(12), 100);
    EXPECT_EQ(DisplayDelayFor(13), 120);
}

TEST_F(MainWindowLifeTest, TheFirstActivationRunsOnceAndEndsInTheLiveState) {
    WriteProfile(3);
    UseJournal();
    ASSERT_EQ(Start(), StartOutcome::Running);
    const MainWindowVariables& w = App().Context().window;
    EXPECT_EQ(w.UiState, kUiLive);
    EXPECT_FALSE(w.FirstActivationPending);
    // The start timer's one tick started the cameras and switched it off.
    EXPECT_FALSE(App().Form().tmrStart.Enabled());
    EXPECT_TRUE(App().Form().tmrTrig.Enabled());
    EXPECT_TRUE(App().Form().tmrCheck.Enabled());
    EXPECT_EQ(Runtime().Pointer(), ui::PointerShape::Default);

    // The window loses and regains the focus: nothing of the first
    // activation runs again.
    App().Main().Life().Activate();
    App().Form().OnActivate();
    // Three cameras gave three pushes during the start; a repeated first activation would make
    // them six.
    EXPECT_EQ(Lines("PutSettingToCamera").size(), 3u);
    for (const auto& image : Program().controls.Images()) {
        // At most one, not exactly one, because the probe control never gets an interval. The loop
        // variable and the namespace alias share a name, which works because a name before :: is
        // looked up among namespaces and types, not variables.
        EXPECT_LE(image->CallsTo(image::DisplayDelay).size(), 1u);
    }
}

TEST_F(MainWindowLifeTest, TheLoadBuildsTheWindowAndItsStartValues) {
    UseJournal();
    ASSERT_EQ(Start(), StartOutcome::Running);
    frmMain& form = App().Form();
    EXPECT_EQ(form.size(), QSize(1024, 768));
    EXPECT_EQ(form.tabMain().geometry(), QRect(352, 18, 650, 490));
    EXPECT_EQ(form.pvlbPanel().Widget()->geometry(), QRect(27, 300, 294, 212));
    EXPECT_EQ(form.picZoomParent().geometry(), QRect(5, 5, 640, 480));
    EXPECT_EQ(form.tabMain().SelectedKey(), "View");
    EXPECT_TRUE(form.sknMain().HasSkin());
    EXPECT_TRUE(form.sknCam(26).HasSkin());
    EXPECT_EQ(form.PicCam(17).widget()->geometry(), QRect(1, 1, 1, 1));
    // After the load each display position shows the camera of its own number.
    for (int p = 1; p <= kDisplayPositions; ++p) {
        EXPECT_EQ(State().CameraOrder(p), p);
    }
    EXPECT_EQ(State().ViewMode, 1);
    EXPECT_EQ(State().CurrentCamera, 1);
    // The server has its port and settings after the start but is not running yet.
    EXPECT_EQ(form.Svr().Port(), 80);
    EXPECT_EQ(form.Svr().Property3(), 5000);
    EXPECT_FALSE(form.Svr().Running());
    EXPECT_EQ(Lines("InitialCamSetting").size(), 1u);
    EXPECT_TRUE(form.tmrMotionLed.Enabled());
    EXPECT_TRUE(form.tmrMusicLed.Enabled());
    // The skin's text elements take the window's font.
    EXPECT_EQ(form.sknMain().RootElement().ElementByName("LineID").Font().pointSize(), 16);
}

TEST_F(MainWindowLifeTest, DuringTheLoadTheWindowIsInTheLoadingState) {
    UseJournal();
    // The two steps are called by hand instead of through Start, which would go on to the first
    // activation and leave the loading state. The controls come first, because the load works with
    // them.
    App().CreateControls();
    App().Main().LoadMainWindow();
    EXPECT_EQ(App().Context().window.UiState, kUiLoading);
    EXPECT_TRUE(App().Context().window.FirstActivationPending);
    EXPECT_FALSE(App().Form().isVisible());
}

TEST_F(MainWindowLifeTest, TheUnloadSavesStopsWaitsWithinItsBoundAndWritesTheEventLists) {
    // The three times are the bound for a single control, the bound for the whole wait and the
    // pause between two polls. They are set before the window is started.
    unloadWait = {std::chrono::milliseconds(2000), std::chrono::milliseconds(5000),
                  std::chrono::milliseconds(100)};
    WriteProfile(2);
    UseJournal();
    ASSERT_EQ(Start(), StartOutcome::Running);
    // Slot 2 alone is marked as playing, which is why the expected journal has one StopMusic line,
    // for slot 2.
    State().Cameras(2).SoundPlaying = true;
    // The file is removed so that its presence after the unload proves that the unload wrote it.
    std::filesystem::remove(data / "pelorixpro.ini");
    ASSERT_FALSE(std::filesystem::exists(data / "main.ini"));
    // The file times of the program folder are taken before the unload and compared afterwards,
    // which shows any write beside the program.
    const auto shipped = FileTimes(folder.Path());
    // Slot 1's control never stops; slot 2's stops at once.
    const auto images = Program().controls.Images();
    // A Status of 1 means that the control is still busy. The other fakes keep their default
    // result, which counts as stopped at the first poll.
    images[0]->SetResult(image::Status, dispatch::Variant::I4(1));
    // The tree widget takes ownership of the items. Two rows here become "SaveLog 1 2" in the
    // journal.
    App().Form().lvLogList(1).addTopLevelItem(new QTreeWidgetItem({"a", "b", "c"}));
    App().Form().lvLogList(1).addTopLevelItem(new QTreeWidgetItem({"d", "e", "f"}));
    // Camera events and camera timers record when they run.
    int trigTicks = 0;
    App().Form().tmrTrig.SetHandler([&] { ++trigTicks; });
    // The clock of the runtime is moved by hand. The ticks counted here prove that the timer works
    // before the unload, so a count that stands still later has a meaning.
    Runtime().Advance(std::chrono::milliseconds(1000));
    EXPECT_GT(trigTicks, 0);
    const int trigBefore = trigTicks;
    // The start has filled the journal as well; after this it holds just the lines of the unload.
    journal.lines.clear();

    const int64_t start = Runtime().TickCount();
    App().Main().CloseMainWindow();

    EXPECT_TRUE(App().Context().window.Closed);
    EXPECT_TRUE(App().Main().MainWindowClosed());
    // The settings go to the data folder; beside the program nothing changes.
    EXPECT_TRUE(std::filesystem::exists(data / "pelorixpro.ini"));
    EXPECT_TRUE(std::filesystem::exists(data / "main.ini"));
    EXPECT_EQ(FileTimes(folder.Path()), shipped);
    // The order is part of the check: the cameras in the profile are stopped first, then the
    // music, and the event lists are saved last, with 0 rows for the positions 2 to 16.
    std::vector<std::string> expected = {"CamStop 1", "CamStop 2", "StopMusic 2", "SaveLog 1 2"};
    for (int n = 2; n <= 16; ++n) {
        expected.push_back("SaveLog " + std::to_string(n) + " 0");
    }
    EXPECT_EQ(journal.lines, expected);
    EXPECT_EQ(App().Form().Svr().StopCalls(), 1);
    // Slot 1 was polled until its bound; every slot was asked once at least.
    const std::size_t polls = images[0]->CallsTo(image::Status).size();
    // A bound of 2000 with a poll each 100 gives 20 polls; up to two more are allowed for the
    // polls at both ends.
    EXPECT_GE(polls, 20u);
    EXPECT_LE(polls, 22u);
    for (int slot = 2; slot <= 16; ++slot) {
        EXPECT_EQ(images[static_cast<std::size_t>(slot - 1)]->CallsTo(image::Status).size(), 1u);
    }
    // The bound (2 s) and the four seconds of pumping, not more.
    const int64_t took = Runtime().TickCount() - start;
    // The 2000 of waiting and 4000 of pumping make 6000; the upper limit leaves 500 for the steps
    // in between.
    EXPECT_GE(took, 6000);
    EXPECT_LT(took, 6500);
    // From the first step on, the timer that still runs did nothing.
    EXPECT_TRUE(App().Form().tmrTrig.Enabled());
    EXPECT_EQ(trigTicks, trigBefore);
    EXPECT_FALSE(App().Form().tmrCheck.Enabled());
    EXPECT_FALSE(App().Form().tmrTime.Enabled());
}

TEST_F(MainWindowLifeTest, TheWaitForAllControlsHasABoundOfItsOwn) {
    // The bound for the whole wait is 3000 here, little more than the 2000 for one control, so it
    // has to end the wait while the second control is being polled.
    unloadWait = {std::chrono::milliseconds(2000), std::chrono::milliseconds(3000),
                  std::chrono::milliseconds(100)};
    UseJournal();
    ASSERT_EQ(Start(), StartOutcome::Running);
    // If each control used up its own 2000, sixteen slots would take 32000.
    for (const auto& image : Program().controls.Images()) {
        image->SetResult(image::Status, dispatch::Variant::I4(1));
    }
    const int64_t start = Runtime().TickCount();
    App().Main().CloseMainWindow();
    EXPECT_TRUE(App().Context().window.Closed);
    // The sum is the bound for the whole wait, the four seconds of pumping and 300 of slack, 7300
    // together.
    EXPECT_LT(Runtime().TickCount() - start, 3000 + 4000 + 300);
}

TEST_F(MainWindowLifeTest, CameraEventsAreIgnoredFromTheFirstStepOfTheUnload) {
    UseJournal();
    ASSERT_EQ(Start(), StartOutcome::Running);
    const auto images = Program().controls.Images();
    // Entry 2 is slot 3. This event arrives before the unload and is written down, which proves
    // that the path to the handler works.
    images[2]->Fire(imagecontrol::event::GetImageEvent, {dispatch::Variant::I4(2)});
    EXPECT_EQ(Lines("ImageEvent"), std::vector<std::string>{"ImageEvent 3 2"});

    // During the unload the controls go on firing and the camera timers go
    // on ticking; none of it reaches a handler.
    int cameraTicks = 0;
    // The handlers are replaced by a counter and the timers are switched on, so that a tick let
    // through during the unload would be seen.
    App().Form().tmrStart.SetHandler([&] { ++cameraTicks; });
    App().Form().tmrTrig.SetHandler([&] { ++cameraTicks; });
    App().Form().tmrMotion(4).SetHandler([&] { ++cameraTicks; });
    App().Form().tmrMotion(4).SetEnabled(true);
    App().Form().tmrStart.SetEnabled(true);
    // Slot 3's control is still running while the unload waits.
    int otherEvents = 0;
    // A busy control makes the unload wait, which gives the timers time to tick while it is under
    // way.
    images[2]->SetResult(image::Status, dispatch::Variant::I4(1));
    // A second kind of event gets its own handler, to show that the events are dropped in general
    // and not just the one that the journal follows.
    App().Router().On(ControlKind::Image, imagecontrol::event::NewImage,
                      [&](int, std::span<const dispatch::Variant>) { ++otherEvents; });
    journal.lines.clear();
    App().Main().CloseMainWindow();
    // Events fired after the close are dropped too, so the router goes on ignoring them once the
    // window is closed.
    images[2]->Fire(imagecontrol::event::GetImageEvent, {dispatch::Variant::I4(6)});
    images[2]->Fire(imagecontrol::event::NewImage,
                    {dispatch::Variant::I4(0), dispatch::Variant::I4(0)});
    // Half a minute on the runtime's clock gives the enabled timers ample time to tick after the
    // close as well.
    Runtime().Advance(std::chrono::milliseconds(30000));
    EXPECT_EQ(Lines("ImageEvent"), std::vector<std::string>{});
    EXPECT_EQ(otherEvents, 0);
    EXPECT_EQ(cameraTicks, 0);
}

TEST_F(MainWindowLifeTest, AControlThatFailsItsStatusDoesNotHoldUpTheExit) {
    UseJournal();
    ASSERT_EQ(Start(), StartOutcome::Running);
    const auto images = Program().controls.Images();
    // Entry 5 is slot 6. The client turns the failed call into an exception, which the unload has
    // to survive.
    images[5]->SetFailure(image::Status, dispatch::E_FAIL);
    App().Main().CloseMainWindow();
    EXPECT_TRUE(App().Context().window.Closed);
    // One call shows that the failure ends the wait for this control; it is not polled again until
    // its bound.
    EXPECT_EQ(images[5]->CallsTo(image::Status).size(), 1u);
    // The steps after the wait still run: the event lists of all sixteen positions are saved.
    EXPECT_EQ(Lines("SaveLog").size(), 16u);
}

}  // namespace
}  // namespace pv::viewer::test
