// The apply of the motion setting and motion function pages on the harness:
// for each family, the calls each control of the slot gets (regions scaled
// by the height that control reports, the count and mode after every
// region, the sensitivity to the camera's own control), what the camera
// record keeps, and the refused on-times with their message.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <functional>

#include "live_fixture.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tabs.h"

namespace pv::viewer::test {
namespace {

using dispatch::Variant;
using Lines = std::vector<std::string>;

// The picture heights each control reports.
constexpr dispatch::DispId kCamImageHeight = 0x79;
constexpr dispatch::DispId kZelImageHeight = 13;
constexpr dispatch::DispId kIm4PictureHeight = 68;

// The tests fill the page's widgets and the camera record directly, call the apply through the
// recording service, then read back the calls each fake control got and the record.
class MotionPagesTest : public LiveFixture {
public:
    // Two slots, so that a test can apply to one camera and check that the other is left alone. No
    // setup function is passed; the tests fill the records themselves.
    void SetUp() override { StartQuiet(2, nullptr); }
    const frmMain& Form() { return App().Form(); }
    // The index picks one of several controls that share a name, as OnTimeBox does; -1 stands for
    // a name without an index.
    QComboBox& Combo(std::string_view name, int index = -1) {
        return Form().ControlAs<QComboBox>(name, index);
    }
    QCheckBox& Check(std::string_view name) { return Form().ControlAs<QCheckBox>(name); }
    CameraRecord& Camera(int slot) { return State().Cameras(slot); }
    // The page's camera list filled and camera `position` shown.
    void ShowCamera(std::string_view list, int position) {
        QComboBox& cameras = Combo(list);
        cameras.clear();
        cameras.addItems({"camera 1", "camera 2"});
        // Camera positions count from 1 and list entries from 0, so camera 2 is entry 1.
        cameras.setCurrentIndex(position - 1);
        // Written after the list is refilled, so that the apply finds this camera whatever the
        // changes to the list left here.
        App().Context().window.PageCamera = static_cast<std::int16_t>(position);
    }
    // Called last before an apply, so that calls and message boxes caused by filling the page do
    // not count in the expectations.
    void Forget() {
        ClearAllCalls();
        Runtime().ClearRecords();
    }
};

// --- the motion setting page

struct SettingRow {
    const char* what;
    std::int32_t family;
    // Also the entry chosen in cboDetectRegion: 0 the whole picture, 1 the drawn regions.
    int regionMode;
    std::vector<MotionRegion> regions;  // drawn in the editor
    std::int32_t height;                // reported by every control
    // The full list of calls in order; an empty list means that the control must get no call at
    // all.
    Lines cam, zel, im4;
};

// The family picks the camera's own control: 3 the viewer control, 5 the outside control, and 0, 1
// and 4 the image control. With the whole picture all three get a count of 0, but mode and
// sensitivity go to the own control alone. With drawn regions the other two get nothing.
TEST_F(MotionPagesTest, MotionSettingReachesTheCamerasOwnControl) {
    const MotionRegion a{10, 20, 110, 120};
    const MotionRegion b{5, 7, 9, 11};
    // Beep, mail, recording on motion and trigger 2: 1 + 4 + 8 + 0x20.
    const std::string bits = "45";
    // The order of the calls is part of the expectation. With regions chosen but none drawn, the
    // image control gets the count before the mode and the other two the mode before the count; no
    // height is asked, as there is nothing to scale.
    const SettingRow rows[] = {
        {"image control, whole picture",
         1,
         0,
         {a},
         480,
         {"MotionBlockCount=0", "MotionDetectMode=" + bits, "MotionSensitivity=12"},
         {"MotionBlockCount=0"},
         {"MotionBlockCount=0"}},
        {"viewer control, whole picture",
         3,
         0,
         {},
         480,
         {"MotionBlockCount=0"},
         {"MotionBlockCount=0", "MotionDetectMode=" + bits, "MotionSensitivity=12"},
         {"MotionBlockCount=0"}},
        {"outside control, whole picture",
         5,
         0,
         {},
         480,
         {"MotionBlockCount=0"},
         {"MotionBlockCount=0"},
         {"MotionBlockCount=0", "MotionDetectMode=" + bits, "MotionSensitivity=12"}},
        {"regions, none drawn: detection off everywhere",
         3,
         1,
         {},
         480,
         {"MotionBlockCount=0", "MotionDetectMode=0"},
         {"MotionDetectMode=0", "MotionBlockCount=0", "MotionSensitivity=12"},
         {"MotionDetectMode=0", "MotionBlockCount=0"}},
        {"image control, 640 x 480: doubled",
         1,
         1,
         {a, b},
         480,
         {"ImageHeight?", "SetMotionBlock(0,20,40,220,240)", "MotionBlockCount=2",
          "MotionDetectMode=" + bits, "ImageHeight?", "SetMotionBlock(1,10,14,18,22)",
          "MotionBlockCount=2", "MotionDetectMode=" + bits, "MotionSensitivity=12"},
         {},
         {}},
        {"image control, 160 x 120: halved, halves to even",
         4,
         1,
         {a, b},
         120,
         {"ImageHeight?", "SetMotionBlock(0,5,10,55,60)", "MotionBlockCount=2",
          "MotionDetectMode=" + bits, "ImageHeight?", "SetMotionBlock(1,2,4,4,6)",
          "MotionBlockCount=2", "MotionDetectMode=" + bits, "MotionSensitivity=12"},
         {},
         {}},
        {"image control without a picture: unscaled",
         0,
         1,
         {a},
         0,
         {"ImageHeight?", "SetMotionBlock(0,10,20,110,120)", "MotionBlockCount=1",
          "MotionDetectMode=" + bits, "MotionSensitivity=12"},
         {},
         {}},
        {"viewer control without a picture: doubled",
         3,
         1,
         {a},
         0,
         {},
         {"ImageHeight?", "SetMotionBlock(0,20,40,220,240)", "MotionBlockCount=1",
          "MotionDetectMode=" + bits, "MotionSensitivity=12"},
         {}},
        {"outside control, 320 x 240",
         5,
         1,
         {a},
         240,
         {},
         {},
         {"PictureHeight?", "SetMotionBlock(0,10,20,110,120)", "MotionBlockCount=1",
          "MotionDetectMode=" + bits, "MotionSensitivity=12"}},
    };
    // A rectangle that no row draws, so that a stray write to region 5 shows.
    const MotionRegion kept{1, 2, 3, 4};
    for (const SettingRow& row : rows) {
        SCOPED_TRACE(row.what);
        CameraRecord& rec = Camera(2);
        // The record lives on from row to row, so every field the mode bits depend on here is set
        // again. They come from the record, not from the check boxes of the other page.
        rec.Protocol = row.family;
        rec.Alarm = 1;
        rec.SendEmail = 1;
        rec.RecordMode = 3;
        rec.Triggers(1).Enabled = 0;
        rec.Triggers(2).Enabled = 1;
        // Starts as the opposite of the expected mode, so that the check after the apply can pass
        // only if the apply stored it.
        rec.DetectMode = static_cast<std::int16_t>(1 - row.regionMode);
        // No row expects 4, so a count that was not stored fails the check.
        rec.DetectRegionCount = 4;
        rec.DetectRegions(5) = kept;
        // All three report the same height; only the recorded question shows which control was
        // asked.
        CamOf(2).SetResult(kCamImageHeight, Variant::I4(row.height));
        ZelOf(2).SetResult(kZelImageHeight, Variant::I4(row.height));
        Im4Of(2).SetResult(kIm4PictureHeight, Variant::I4(row.height));
        ShowCamera("cboMotionSetting", 2);
        MainWindowVariables& page = App().Context().window;
        page.EditRegionCount = static_cast<std::int16_t>(row.regions.size());
        // The editor's regions count from 1 and the blocks sent from 0, so EditRegions(1) goes out
        // as SetMotionBlock(0,...). Rectangles of a longer earlier row stay behind in the editor;
        // EditRegionCount alone tells which are valid.
        for (std::size_t k = 0; k < row.regions.size(); ++k) {
            page.EditRegions(static_cast<int>(k) + 1) = row.regions[k];
        }
        Combo("cboDetectRegion").clear();
        Combo("cboDetectRegion").addItems({"whole", "regions"});
        Combo("cboDetectRegion").setCurrentIndex(row.regionMode);
        // The range comes first because a QSlider forces its value into the range; within 1 to 20
        // the 12 stays as set.
        Form().ControlAs<QSlider>("sldSensitivity").setRange(1, 20);
        Form().ControlAs<QSlider>("sldSensitivity").setValue(12);
        Forget();

        EXPECT_TRUE(App().Services().recording->ApplyMotionSetting());
        EXPECT_EQ(CamCalls(2), row.cam);
        EXPECT_EQ(ZelCalls(2), row.zel);
        EXPECT_EQ(Im4Calls(2), row.im4);
        EXPECT_TRUE(CamCalls(1).empty());
        EXPECT_TRUE(Runtime().Boxes().empty());
        EXPECT_EQ(rec.DetectMode, row.regionMode);
        // The whole picture stores a count of 0 even when regions are drawn, as in the first row,
        // where the editor holds one.
        EXPECT_EQ(rec.DetectRegionCount,
                  static_cast<std::int16_t>(row.regionMode == 0 ? 0 : row.regions.size()));
        EXPECT_EQ(rec.Sensitivity, 12);
        if (row.regionMode == 1) {
            for (std::size_t k = 0; k < row.regions.size(); ++k) {
                // The record keeps the rectangle as drawn, not as sent: for a height of 480 it
                // holds 10,20,110,120 while the control gets 20,40,220,240.
                EXPECT_EQ(rec.DetectRegions(static_cast<int>(k) + 1), row.regions[k]);
            }
        }
        // Regions above the count keep their rectangles.
        EXPECT_EQ(rec.DetectRegions(5), kept);
    }
}

TEST_F(MotionPagesTest, TheCameraThePageShowsIsAppliedNotTheListsChoice) {
    // While the camera choice asks whether to apply, the list names the
    // next camera already; the regions edited belong to the camera shown.
    ShowCamera("cboMotionSetting", 1);
    // Moves only the list on to camera 2; the page still shows camera 1, and the two sources now
    // disagree.
    Combo("cboMotionSetting").setCurrentIndex(1);
    Combo("cboDetectRegion").clear();
    Combo("cboDetectRegion").addItems({"whole", "regions"});
    Combo("cboDetectRegion").setCurrentIndex(1);
    App().Context().window.EditRegionCount = 1;
    App().Context().window.EditRegions(1) = MotionRegion{8, 16, 103, 95};
    Forget();
    EXPECT_TRUE(App().Services().recording->ApplyMotionSetting());
    EXPECT_EQ(Camera(1).DetectRegionCount, 1);
    EXPECT_EQ(Camera(1).DetectRegions(1), (MotionRegion{8, 16, 103, 95}));
    EXPECT_EQ(Camera(2).DetectRegionCount, 0);
    EXPECT_TRUE(CamCalls(2).empty());
    // That there are calls is enough here; their exact content is covered by the table of the test
    // above.
    EXPECT_FALSE(CamCalls(1).empty());
}

// Either lack is enough to stop both applies: an empty list although PageCamera says 1, or a
// filled list while PageCamera is 0.
TEST_F(MotionPagesTest, NothingIsAppliedWithoutACamera) {
    for (const bool listed : {false, true}) {
        SCOPED_TRACE(listed);
        Combo("cboMotionSetting").clear();
        Combo("cboMotionFunction").clear();
        // A filled list whose camera choice has not run yet.
        if (listed) {
            Combo("cboMotionSetting").addItem("camera 1");
            Combo("cboMotionFunction").addItem("camera 1");
        }
        App().Context().window.PageCamera = static_cast<std::int16_t>(listed ? 0 : 1);
        // A copy of the whole record, so that the comparison after the applies is not limited to
        // the fields of one page.
        const CameraRecord before = Camera(1);
        Forget();
        // Having nothing to apply counts as success: the result is true and no message appears.
        // False is left for a refused entry.
        EXPECT_TRUE(App().Services().recording->ApplyMotionSetting());
        EXPECT_TRUE(App().Services().recording->ApplyMotionFunction());
        EXPECT_EQ(Camera(1), before);
        EXPECT_TRUE(CamCalls(1).empty());
        EXPECT_TRUE(Runtime().Boxes().empty());
    }
}

// --- the motion function page

class MotionFunctionTest : public MotionPagesTest {
public:
    void SetUp() override {
        // The base must start the application first, since the boxes below are looked up in its
        // form.
        MotionPagesTest::SetUp();
        for (int t = 1; t <= 2; ++t) {
            QComboBox& box = OnTimeBox(t);
            // Typing needs an editable box: without it setEditText has no effect and lineEdit
            // returns null, which the check of the selected text would dereference.
            box.setEditable(true);
            if (box.count() == 0) {
                box.addItem("Always on");
            }
        }
        QComboBox& interval = Combo("cboMusicInterval");
        // Adds only the entries that are not there yet, up to 20, so that entry 11 exists and
        // reads 12 when the sound test chooses it.
        for (int i = interval.count() + 1; i <= 20; ++i) {
            interval.addItem(QString::number(i));
        }
    }
    QComboBox& OnTimeBox(int t) { return Combo("cboTriggerOnTime", t); }
    // nullptr chooses the list's entry; a text is typed.
    void OnTime(int t, const char* typed) {
        QComboBox& box = OnTimeBox(t);
        // Going through no choice makes the step to entry 0 a real change for each row, whatever
        // the row before chose or typed.
        box.setCurrentIndex(-1);
        box.setCurrentIndex(0);
        if (typed != nullptr) {
            // Typing changes the text but leaves entry 0 as the current index, so the apply cannot
            // tell a typed value from the list's entry by the index alone.
            box.setEditText(typed);
        }
    }
    std::string Message28() { return App().Context().texts.SettingMessages[27]; }
};

struct OnTimeRow {
    const char* what;
    const char* first;  // nullptr: the list's entry
    const char* second;
    int refused;  // the trigger refused, 0 none
    // The values expected in the record: 0 for the list's entry, the rounded seconds for a typed
    // number, and the 5 set beforehand where nothing may be stored.
    std::int32_t onTime1, onTime2;
};

// The triggers are taken in order, and a refusal does not undo what came before: with "30" and
// "10000" trigger 1 keeps its new 30 while trigger 2 stays at 5. With trigger 1 refused, the valid
// 20 of trigger 2 is not stored either.
TEST_F(MotionFunctionTest, OnTimesAreTakenOrTheirPageRefused) {
    const OnTimeRow rows[] = {
        {"the list entry", nullptr, nullptr, 0, 0, 0},
        {"typed 0 as the list entry", "0", "0", 0, 0, 0},
        {"typed seconds", "15", "9999", 0, 15, 9999},
        {"a fraction rounded", "7.5", "6.5", 0, 8, 6},
        {"trigger 1 too long", "10000", "20", 1, 5, 5},
        {"trigger 1 empty", "", "20", 1, 5, 5},
        {"trigger 2 too long: trigger 1 kept", "30", "10000", 2, 30, 5},
        {"trigger 2 no number", "30", "abc", 2, 30, 5},
    };
    for (const OnTimeRow& row : rows) {
        SCOPED_TRACE(row.what);
        CameraRecord& rec = Camera(1);
        rec.Protocol = 1;
        rec.SupplyTrig = true;
        // Starts at 0 while the box is checked below, so that the value afterwards shows whether
        // the apply got as far as storing the actions.
        rec.Alarm = 0;
        rec.DetectMode = 0;
        rec.RecordMode = 0;
        for (int t = 1; t <= 2; ++t) {
            rec.Triggers(t).Enabled = 0;
            // No row types 5, so a 5 afterwards means that the on-time was left alone.
            rec.Triggers(t).OnTime = 5;
        }
        ShowCamera("cboMotionFunction", 1);
        Check("chkAlarm").setChecked(true);
        Check("chkInvokeOutputTrigger1").setChecked(true);
        Check("chkInvokeOutputTrigger2").setChecked(true);
        OnTime(1, row.first);
        OnTime(2, row.second);
        // Resets the front page for each row, since a refused row before may have brought another
        // one forward.
        Form().tab().setCurrentIndex(0);
        Forget();

        EXPECT_EQ(App().Services().recording->ApplyMotionFunction(), row.refused == 0);
        EXPECT_EQ(rec.Triggers(1).OnTime, row.onTime1);
        EXPECT_EQ(rec.Triggers(2).OnTime, row.onTime2);
        // The enabled flag follows its on-time: a refused trigger stays off although its box is
        // checked.
        EXPECT_EQ(rec.Triggers(1).Enabled, row.refused == 1 ? 0 : 1);
        EXPECT_EQ(rec.Triggers(2).Enabled, row.refused == 0 ? 1 : 0);
        if (row.refused == 0) {
            EXPECT_TRUE(Runtime().Boxes().empty());
            EXPECT_EQ(rec.Alarm, 1);
            // 33 is 0x1 for the beep plus 0x20 for the outputs; both triggers are on, but they
            // share one bit and it counts once.
            EXPECT_EQ(CamCalls(1), Lines{"MotionDetectMode=33"});
            continue;
        }
        // The message, the page to the front and the refused text selected;
        // nothing after the refused trigger is stored or sent.
        ASSERT_EQ(Runtime().Boxes().size(), 1u);
        EXPECT_EQ(Runtime().Boxes()[0].prompt, Message28());
        EXPECT_EQ(Runtime().Boxes()[0].style, ui::vbExclamation + ui::vbOKOnly);
        QComboBox& box = OnTimeBox(row.refused);
        // Asks whether the front page contains the box, so the test does not depend on the
        // position of the page among the tabs.
        EXPECT_TRUE(Form().tab().currentWidget()->isAncestorOf(&box));
        // For the row with an empty text both sides are empty, so that row says nothing about the
        // selection.
        EXPECT_EQ(box.lineEdit()->selectedText(), box.currentText());
        EXPECT_EQ(rec.Alarm, 0);
        EXPECT_TRUE(CamCalls(1).empty());
        EXPECT_TRUE(ZelCalls(1).empty());
        EXPECT_TRUE(Im4Calls(1).empty());
    }
}

struct BitsRow {
    const char* what;
    // Runs after the defaults of the row loop and changes only what its row is about. It reaches
    // the page through the fixture, whose helpers have to be public: the test body is a derived
    // class and could not call protected ones through a base reference.
    std::function<void(CameraRecord&, MotionFunctionTest&)> set;
    std::int32_t bits;
};

// Each action adds its bit: beep 0x1, mail 0x4, recording on motion 0x8, sound 0x10, outputs 0x20.
// Mail, sound and recording make 4 + 16 + 8 = 28, which is 0x1c. Unlike the setting page, this one
// sends the mode to all three controls, whatever the family.
TEST_F(MotionFunctionTest, TheModeBitsReachAllThreeControls) {
    const BitsRow rows[] = {
        {"beep", [](CameraRecord&, MotionFunctionTest& t) { t.Check("chkAlarm").setChecked(true); },
         0x1},
        {"greyed beep counts as clear",
         [](CameraRecord&, MotionFunctionTest& t) {
             t.Check("chkAlarm").setTristate(true);
             // Qt reports a partially checked box as checked through isChecked, so the expected 0
             // needs the apply to look at the full check state.
             t.Check("chkAlarm").setCheckState(Qt::PartiallyChecked);
         },
         0x0},
        {"mail, sound and recording on motion",
         [](CameraRecord& rec, MotionFunctionTest& t) {
             t.Check("chkEMail").setChecked(true);
             t.Check("chkPlayMusic").setChecked(true);
             // Recording on motion has no box on this page; its bit comes from the record.
             rec.RecordMode = 3;
         },
         0x1c},
        {"trigger 2 alone",
         [](CameraRecord&, MotionFunctionTest& t) {
             t.Check("chkInvokeOutputTrigger2").setChecked(true);
         },
         0x20},
        {"family 4: trigger 2 neither read nor counted",
         [](CameraRecord& rec, MotionFunctionTest& t) {
             rec.Protocol = 4;
             rec.Triggers(2).Enabled = 1;
             rec.Triggers(2).OnTime = 77;
             t.Check("chkInvokeOutputTrigger2").setChecked(false);
             // This text is no number and would be refused if it were read, so the true result of
             // the apply shows that it was not.
             t.OnTime(2, "not read");
         },
         0x0},
        {"family 4: trigger 1",
         [](CameraRecord& rec, MotionFunctionTest& t) {
             rec.Protocol = 4;
             t.Check("chkInvokeOutputTrigger1").setChecked(true);
         },
         0x20},
        {"no triggers: the stored flags count, the page is not read",
         [](CameraRecord& rec, MotionFunctionTest& t) {
             rec.SupplyTrig = false;
             // The box of trigger 1 is clear, so the 0x20 can come only from this stored flag.
             rec.Triggers(1).Enabled = 1;
             t.OnTime(1, "not read");
         },
         0x20},
        {"regions without a region: detection off",
         [](CameraRecord& rec, MotionFunctionTest& t) {
             // The beep and the recording would make 1 + 8 = 9, but with regions chosen and a
             // count of 0 the whole mode becomes 0.
             rec.DetectMode = 1;
             rec.DetectRegionCount = 0;
             rec.RecordMode = 3;
             t.Check("chkAlarm").setChecked(true);
         },
         0x0},
    };
    for (const BitsRow& row : rows) {
        SCOPED_TRACE(row.what);
        CameraRecord& rec = Camera(2);
        rec.Protocol = 1;
        rec.SupplyTrig = true;
        rec.RecordMode = 0;
        rec.DetectMode = 0;
        for (int t = 1; t <= 2; ++t) {
            // Without this reset a trigger enabled by an earlier row would bring 0x20 into rows
            // that expect none.
            rec.Triggers(t) = OutputTriggerState{};
        }
        ShowCamera("cboMotionFunction", 2);
        for (const char* box : {"chkAlarm", "chkEMail", "chkPlayMusic", "chkInvokeOutputTrigger1",
                                "chkInvokeOutputTrigger2"}) {
            // The greyed row leaves its box in three states, so this is undone before the box is
            // cleared.
            Check(box).setTristate(false);
            Check(box).setChecked(false);
        }
        OnTime(1, nullptr);
        OnTime(2, nullptr);
        row.set(rec, *this);
        // Taken after the row's changes and before the apply, so that any difference later is the
        // work of the apply.
        const OutputTriggerState storedSecond = rec.Triggers(2);
        const OutputTriggerState storedFirst = rec.Triggers(1);
        Forget();

        EXPECT_TRUE(App().Services().recording->ApplyMotionFunction());
        const Lines sent{"MotionDetectMode=" + std::to_string(row.bits)};
        EXPECT_EQ(CamCalls(2), sent);
        EXPECT_EQ(ZelCalls(2), sent);
        EXPECT_EQ(Im4Calls(2), sent);
        EXPECT_EQ(rec.MotionModeBits, row.bits);
        if (rec.Protocol == 4) {
            // The comparison covers the enabled flag and the 77 seconds too: the clear box and the
            // typed text of the page must not reach the record.
            EXPECT_EQ(rec.Triggers(2), storedSecond);
        }
        if (!rec.SupplyTrig) {
            EXPECT_EQ(rec.Triggers(1), storedFirst);
            EXPECT_EQ(rec.Triggers(2), storedSecond);
        }
    }
}

TEST_F(MotionFunctionTest, TheSoundAndTheActionsAreStored) {
    CameraRecord& rec = Camera(1);
    // Keeps the output triggers out of this apply, so that the state of their boxes cannot refuse
    // it.
    rec.SupplyTrig = false;
    ShowCamera("cboMotionFunction", 1);
    Check("chkAlarm").setChecked(false);
    Check("chkEMail").setChecked(true);
    Check("chkPlayMusic").setChecked(true);
    // The spaces around the path are dropped when it is stored, and the one inside the name stays.
    Form().ControlAs<QLabel>("lblMusicFile").setText("  /sounds/alarm one.wav  ");
    // Entry 11 is the twelfth and reads 12; the record gets the interval of 12, not the index.
    Combo("cboMusicInterval").setCurrentIndex(11);
    EXPECT_TRUE(App().Services().recording->ApplyMotionFunction());
    EXPECT_EQ(rec.Alarm, 0);
    EXPECT_EQ(rec.SendEmail, 1);
    EXPECT_EQ(rec.PlayMusic, 1);
    EXPECT_EQ(rec.MusicFile, "/sounds/alarm one.wav");
    EXPECT_EQ(rec.MusicInterval, 12);
}

}  // namespace
}  // namespace pv::viewer::test
