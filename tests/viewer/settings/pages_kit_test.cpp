// An operator's work on the pages against four kit cameras, each shown by
// the real image control: a region drawn with the mouse on camera 1's still
// picture (the control's own capture) reaches its control; a region, the
// sensitivity, the alarm sound, a weekday schedule, a storage folder and the
// mail server are applied, the program quits, and a new start shows every
// value on its page again and gives the regions to the control again.
#include <QCheckBox>
#include <QLineEdit>
#include <QSlider>
#include <QTimeEdit>
#include <QTreeWidget>

#include "camera_fleet.h"
#include "pages_fixture.h"
#include "picture_kit.h"
#include "viewer/core/forms/camera_slots.h"
#include "viewer/core/forms/keyed_tabs.h"
#include "viewer/settings/alarm_record_pages.h"
#include "viewer/settings/frm_select_dir.h"
#include "waits.h"

namespace pv::viewer::test {
namespace {

using PagesKitTest = PagesFixture;

// Waits while running the program's own events. Without DoEvents in the loop, connections and
// captures would not be processed and the condition could not come true. The program is a
// parameter because the test runs two of them.
bool Pump(ViewerProgram& program, const std::function<bool()>& condition) {
    return testkit::WaitUntil([&] {
        program.runtime.DoEvents();
        return condition();
    });
}

TEST_F(PagesKitTest, AnOperatorsWorkComesBackAfterARestart) {
    // At 640 x 480 the cameras' pictures are twice as large as the editor's, so the still picture
    // has to be scaled down before it is shown.
    testkit::CameraFleet fleet(testkit::FleetOptions{.count = 4, .width = 640, .height = 480});
    // Profile and real control slots must be set before Start, which builds the viewer from them.
    ASSERT_TRUE(fleet.WriteProfile(data.path()));
    Program().controls.realImageSlots = {1, 2, 3, 4};
    ASSERT_EQ(Start(), StartOutcome::Running);
    ASSERT_TRUE(Pump(Program(), [&] { return State().Cameras(1).Connected; }));
    UseDispatchStandIn();
    AlarmRecordPages pages(Context(), App().Services());
    Dispatch().draw = [&pages] { pages.motionSetting.DrawMotionRegions(); };
    RecordingServices& recording = *App().Services().recording;
    // Declared at test level, so the folder still exists when the second start shows it in the
    // storage list.
    testkit::TempFolder recordings;
    const std::filesystem::path sound = folder.Path() / "alarm.wav";

    // Camera 1's still picture comes from its control's capture.
    ASSERT_TRUE(pages.motionSetting.LoadMotionSettingPage());
    const auto& picture = Control<QLabel>("picMotion");
    // The waiting picture first, until the capture arrives.
    QImage still;
    // The size alone would not do, as the waiting picture is 320 x 240 as well. The mean
    // difference allows for JPEG loss and scaling.
    EXPECT_TRUE(Pump(Program(), [&] {
        still = picture.pixmap().toImage();
        return still.size() == QSize(320, 240) &&
               testkit::MeanDifference(still, 0, 0, still.width(), still.height(),
                                       fleet.Picture(1)) < 16.0;
    })) << "camera 1's still picture is not shown";
    // Region mode comes first, because Add Region is disabled in whole picture mode.
    Control<QComboBox>("cboDetectRegion").setCurrentIndex(1);
    Click("cmdAddRegion");
    // Snaps outwards to blocks of 8: 10 and 20 become 8 and 16, 100 and 90 become 103 and 95. The
    // restart has to show these numbers again.
    Drag(Marks(Form()), {10, 20}, {100, 90});
    Control<QSlider>("sldSensitivity").setValue(12);
    ASSERT_TRUE(recording.ApplyMotionSetting());
    ImageControlClient& cam = Context().cameraSlots.Cam(1);
    EXPECT_EQ(cam.MotionBlockCount(), 1);

    ASSERT_TRUE(pages.motionFunction.LoadMotionFunctionPage());
    Control<QCheckBox>("chkPlayMusic").setChecked(true);
    // The answer is queued before the click, because the click opens the dialog and waits for it.
    Runtime().AnswerNextFileDialog(sound);
    Click("cmdBrowseMusic");
    ASSERT_TRUE(recording.ApplyMotionFunction());
    // Applying the sound sets this bit in the control's mode. The mask leaves the other bits out
    // of the check.
    EXPECT_EQ(cam.MotionDetectMode() & 0x10, 0x10);

    ASSERT_TRUE(pages.schedule.LoadSchedulePage());
    Control<KeyedTabs>("tabAddSchedule").setCurrentIndex(1);
    // The same box's label is compared with the stored entry after the restart.
    Control<QCheckBox>("chkWeekDay", 2).setChecked(true);
    Control<QTimeEdit>("TimeStart").setTime(QTime(8, 0));
    Control<QTimeEdit>("TimeStop").setTime(QTime(9, 30));
    Click("cmdAddSchedule");
    ASSERT_TRUE(recording.ApplySchedule());

    pages.record.LoadRecordPage();
    // The handler must be in place before the click opens the dialog. The cast to a reference
    // throws if some other dialog appears.
    Runtime().OnNextModal([&recordings](QDialog& dialog) {
        auto& select = dynamic_cast<frmSelectDir&>(dialog);
        select.SetFolder(recordings.path());
        select.cmdOK->click();
    });
    Click("cmdAddPath");
    ASSERT_TRUE(recording.ApplyRecordSetting());

    pages.mail.LoadEmailPage();
    Control<QLineEdit>("txtMailServer").setText("smtp.kit.test");
    // The mail page applies its own values, while the pages before it go through the recording
    // service.
    ASSERT_TRUE(pages.mail.ApplyEmailSetting());
    // No step may have raised a message, which would mean that an input was refused.
    EXPECT_TRUE(Runtime().Boxes().empty());

    // The program has to quit in the regular way before the second one reads the same folders.
    App().Services().mainWindow->CloseMainWindow();
    ASSERT_TRUE(App().Services().mainWindow->MainWindowClosed());

    // Started again (its own lock, the same folders).
    testkit::TempFolder againLock;
    // The first program object still exists here, so the second needs a lock folder of its own.
    ViewerProgram again(folder.Path(), data.path(), againLock.path());
    again.controls.realImageSlots = {1, 2, 3, 4};
    ASSERT_EQ(again.app->Start(), StartOutcome::Running);
    ViewerContext& context = again.app->Context();
    const frmMain& form = again.app->Form();
    ASSERT_TRUE(Pump(again, [&] { return context.state.Cameras(1).Connected; }));
    ImageControlClient& camAgain = context.cameraSlots.Cam(1);
    // Nothing is applied in this run, so the block can come from the stored record alone. It is
    // waited for, as it may reach the control some time after the connection.
    EXPECT_TRUE(Pump(again, [&] { return camAgain.MotionBlockCount() == 1; }));
    AlarmRecordPages shown(context, again.app->Services());

    ASSERT_TRUE(shown.motionSetting.LoadMotionSettingPage());
    const auto& regions = form.ControlAs<QTreeWidget>("ListViewMotionRegion");
    ASSERT_EQ(regions.topLevelItemCount(), 1);
    EXPECT_EQ(regions.topLevelItem(0)->text(1), "8 , 16 , 103 , 95");
    EXPECT_EQ(form.ControlAs<QComboBox>("cboDetectRegion").currentIndex(), 1);
    EXPECT_EQ(form.ControlAs<QSlider>("sldSensitivity").value(), 12);

    ASSERT_TRUE(shown.motionFunction.LoadMotionFunctionPage());
    EXPECT_TRUE(form.ControlAs<QCheckBox>("chkPlayMusic").isChecked());
    EXPECT_EQ(form.ControlAs<QLabel>("lblMusicFile").text().toStdString(), sound.string());
    // A page just loaded must equal what is stored; a difference here would raise the question
    // about edits nobody made.
    EXPECT_FALSE(shown.motionFunction.MotionFunctionChanged(1));

    ASSERT_TRUE(shown.schedule.LoadSchedulePage());
    const auto& entries = form.ControlAs<QTreeWidget>("ListViewSchedule");
    ASSERT_EQ(entries.topLevelItemCount(), 1);
    EXPECT_EQ(entries.topLevelItem(0)->text(3), "08:00");
    EXPECT_EQ(entries.topLevelItem(0)->text(5), "09:30");
    // The days cell may carry padding, so it is trimmed before it is compared with the one day
    // ticked.
    EXPECT_EQ(entries.topLevelItem(0)->text(6).trimmed(),
              form.ControlAs<QCheckBox>("chkWeekDay", 2).text());
    EXPECT_FALSE(shown.schedule.ScheduleChanged(1));

    shown.record.LoadRecordPage();
    const auto& folders = form.ControlAs<QTreeWidget>("ListViewStorage");
    // At least one folder was there before the operator added his, and the added one is appended
    // last.
    ASSERT_GE(folders.topLevelItemCount(), 2);
    const QTreeWidgetItem& added = *folders.topLevelItem(folders.topLevelItemCount() - 1);
    EXPECT_EQ(added.text(1).toStdString(), recordings.path().string());
    EXPECT_EQ(added.checkState(0), Qt::Checked);
    EXPECT_FALSE(shown.record.RecordChanged());

    shown.mail.LoadEmailPage();
    EXPECT_EQ(form.ControlAs<QLineEdit>("txtMailServer").text(), "smtp.kit.test");
    EXPECT_FALSE(shown.mail.EmailChanged());
    // The restart and the loading of all five pages must pass without a message too.
    EXPECT_TRUE(again.runtime.Boxes().empty());
}

}  // namespace
}  // namespace pv::viewer::test
