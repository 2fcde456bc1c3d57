// The motion function page on the harness: a camera's actions loaded into
// the page (triggers by output support and family), the change test against
// the record, the exclusive beep and sound boxes, the on-time keys, the
// sound file dialog, and the question before another camera is shown.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include "pages_fixture.h"
#include "viewer/settings/motion_function_page.h"

namespace pv::viewer::test {
namespace {

// Loads the motion function page from camera records, edits its controls and checks the change
// test, the stored records and the messages. Actions gives three cameras the same settings but
// different outputs: camera 1 has two, camera 2 is of family 4 with one, and camera 3 has none. A
// test calls LoadMotionFunctionPage first, then may pick cameras through the cboMotionFunction
// list, whose index change loads the next record and may first ask to apply the edits. PageCamera
// in the window tells which camera the page holds.
void Actions(int slot, CameraRecord& rec) {
    rec.Alarm = 1;
    rec.SendEmail = 0;
    rec.PlayMusic = 1;
    rec.MusicFile = "  /sounds/Alarm.wav ";
    rec.MusicInterval = 5;
    rec.SupplyTrig = slot != 3;
    rec.Protocol = slot == 2 ? 4 : 1;
    rec.Triggers(1).Enabled = 1;
    rec.Triggers(1).OnTime = 30;
    rec.Triggers(2).Enabled = 0;
    rec.Triggers(2).OnTime = 0;
}

class MotionFunctionPageTest : public PagesFixture {
public:
    void SetUp() override {
        StartPages(3, Actions);
        page_ = std::make_unique<MotionFunctionPage>(Context(), App().Services());
        Context().window.CurrentPageKey = Context().texts.SettingPageKeys[4];
    }
    // The page is built on the context and the services of the application, so it is released
    // before the base fixture's own teardown.
    void TearDown() override {
        page_.reset();
        PagesFixture::TearDown();
    }
    MotionFunctionPage& Page() { return *page_; }
    QCheckBox& Check(std::string_view name) { return Control<QCheckBox>(name); }
    QComboBox& OnTime(int t) { return Control<QComboBox>("cboTriggerOnTime", t); }
    // Positions count from 1 and list indexes from 0. Choosing the index already current sends no
    // change signal, so showing the same position twice does not load it again.
    void Show(int position) {
        Control<QComboBox>("cboMotionFunction").setCurrentIndex(position - 1);
    }

private:
    std::unique_ptr<MotionFunctionPage> page_;
};

TEST_F(MotionFunctionPageTest, ACamerasActionsFillThePage) {
    ASSERT_TRUE(Page().LoadMotionFunctionPage());
    EXPECT_EQ(Context().window.PageCamera, 1);
    EXPECT_TRUE(Check("chkAlarm").isChecked());  // both loaded as stored
    EXPECT_TRUE(Check("chkPlayMusic").isChecked());
    EXPECT_FALSE(Check("chkEMail").isChecked());
    EXPECT_EQ(Control<QLabel>("lblMusicFile").text(), "/sounds/Alarm.wav");
    EXPECT_EQ(Control<QComboBox>("cboMusicInterval").currentText(), "5");
    EXPECT_EQ(OnTime(1).currentText(), "30");
    // A stored on-time of 0 is shown as the first entry of the list.
    EXPECT_EQ(OnTime(2).currentText(), OnTime(2).itemText(0));  // held on
    // The record's file name has blanks around it and the label has none, yet a freshly loaded
    // page counts as unchanged.
    EXPECT_FALSE(Page().MotionFunctionChanged(1));

    struct Row {
        int position;
        bool first, second;
    };
    // Family 4 has one output; a camera without outputs shows none.
    for (const Row row : {Row{1, true, true}, Row{2, true, false}, Row{3, false, false}}) {
        SCOPED_TRACE(row.position);
        Show(row.position);
        EXPECT_EQ(Context().window.PageCamera, row.position);
        // isHidden reads the control's own state, so the check does not need the window to be on
        // screen.
        EXPECT_EQ(!Check("chkInvokeOutputTrigger1").isHidden(), row.first);
        EXPECT_EQ(!OnTime(1).isHidden(), row.first);
        EXPECT_EQ(!Check("chkInvokeOutputTrigger2").isHidden(), row.second);
        EXPECT_EQ(!Control<QGroupBox>("fraInvokeOutputTrigger", 2).isHidden(), row.second);
        EXPECT_FALSE(Page().MotionFunctionChanged(row.position));
    }
    EXPECT_TRUE(Runtime().Boxes().empty());
}

TEST_F(MotionFunctionPageTest, EachEditOfAnActionIsAChange) {
    struct Row {
        const char* what;
        int position;
        std::function<void(MotionFunctionPageTest&)> edit;
        bool changed;
    };
    // Edits that mean the same, or touch a trigger the camera lacks, are no change. The file name
    // is compared without case or outer blanks, a typed 0 equals the held-on entry, and family 4
    // ignores trigger 2.
    const Row rows[] = {
        {"beep", 1, [](auto& t) { t.Check("chkAlarm").setChecked(false); }, true},
        {"mail", 1, [](auto& t) { t.Check("chkEMail").setChecked(true); }, true},
        {"sound file in another case", 1,
         [](auto& t) { t.template Control<QLabel>("lblMusicFile").setText(" /SOUNDS/alarm.WAV"); },
         false},
        {"another sound file", 1,
         [](auto& t) { t.template Control<QLabel>("lblMusicFile").setText("/sounds/b.wav"); },
         true},
        {"interval", 1,
         [](auto& t) { t.template Control<QComboBox>("cboMusicInterval").setCurrentIndex(0); },
         true},
        {"trigger 1", 1, [](auto& t) { t.Check("chkInvokeOutputTrigger1").setChecked(false); },
         true},
        {"on-time 1 typed", 1, [](auto& t) { t.OnTime(1).setEditText("31"); }, true},
        {"on-time 1 held on", 1, [](auto& t) { t.OnTime(1).setEditText(t.OnTime(1).itemText(0)); },
         true},
        {"on-time 2 typed as 0", 1, [](auto& t) { t.OnTime(2).setEditText("0"); }, false},
        {"trigger 2", 1, [](auto& t) { t.Check("chkInvokeOutputTrigger2").setChecked(true); },
         true},
        {"trigger 2 of family 4", 2,
         [](auto& t) { t.Check("chkInvokeOutputTrigger2").setChecked(true); }, false},
        {"trigger 1 without outputs", 3,
         [](auto& t) { t.Check("chkInvokeOutputTrigger1").setChecked(false); }, false},
    };
    ASSERT_TRUE(Page().LoadMotionFunctionPage());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Show(row.position == 1 ? 2 : 1);  // reload from the record
        Show(row.position);
        // Leaving a camera with edits can raise the apply question; its record is dropped before
        // the row's own edit.
        Runtime().ClearRecords();
        row.edit(*this);
        EXPECT_EQ(Page().MotionFunctionChanged(State().CameraOrder(row.position)), row.changed);
    }
}

TEST_F(MotionFunctionPageTest, BeepAndSoundExcludeEachOther) {
    ASSERT_TRUE(Page().LoadMotionFunctionPage());
    Check("chkAlarm").click();  // clears the beep only
    EXPECT_FALSE(Check("chkAlarm").isChecked());
    EXPECT_TRUE(Check("chkPlayMusic").isChecked());
    // Both boxes were loaded checked; only switching one on clears the other, so this second click
    // is the one that turns the sound off.
    Check("chkAlarm").click();
    EXPECT_TRUE(Check("chkAlarm").isChecked());
    EXPECT_FALSE(Check("chkPlayMusic").isChecked());
    Check("chkPlayMusic").click();
    EXPECT_TRUE(Check("chkPlayMusic").isChecked());
    EXPECT_FALSE(Check("chkAlarm").isChecked());
}

TEST_F(MotionFunctionPageTest, AnOnTimeTakesAtMostFourDigits) {
    ASSERT_TRUE(Page().LoadMotionFunctionPage());
    QLineEdit& typed = *OnTime(2).lineEdit();
    // Typing over the held-on entry starts from an empty text.
    QTest::keyClicks(&typed, "12a-3.45+6");
    // Letters, signs and points are dropped and the first four digits 1, 2, 3, 4 fill the field,
    // so 5 and 6 find no room.
    EXPECT_EQ(typed.text(), "1234");
    // A full field still takes editing: deleting the 4 leaves 123, and the 9 fits as the fourth
    // digit.
    QTest::keyClick(&typed, Qt::Key_Backspace);
    QTest::keyClick(&typed, Qt::Key_9);
    EXPECT_EQ(typed.text(), "1239");
}

TEST_F(MotionFunctionPageTest, TheSoundFileComesFromTheFileDialog) {
    ASSERT_TRUE(Page().LoadMotionFunctionPage());
    Runtime().AnswerNextFileDialog(std::filesystem::path(" /sounds/siren.mp3 "));
    Click("cmdBrowseMusic");
    ASSERT_EQ(Runtime().FileDialogs().size(), 1u);
    const ui::FileDialogOptions& options = Runtime().FileDialogs()[0].options;
    EXPECT_FALSE(Runtime().FileDialogs()[0].save);
    EXPECT_EQ(options.title, "Browse");
    EXPECT_EQ(options.filter, "Wav file or mp3 file(*.wav *.mp3)|*.wav;*.mp3");
    // The dialog opens in AppFolder even though the page shows a file from /sounds.
    EXPECT_EQ(options.initialFolder, State().AppFolder);
    EXPECT_EQ(Control<QLabel>("lblMusicFile").text(), "/sounds/siren.mp3");
    // Cancelled: the label stays.
    Runtime().AnswerNextFileDialog(std::nullopt);
    Click("cmdBrowseMusic");
    EXPECT_EQ(Control<QLabel>("lblMusicFile").text(), "/sounds/siren.mp3");
}

TEST_F(MotionFunctionPageTest, AnotherCameraAsksAndYesAppliesTheCameraShownSoFar) {
    ASSERT_TRUE(Page().LoadMotionFunctionPage());
    Check("chkEMail").setChecked(true);
    OnTime(1).setEditText("0");
    Context().window.RegionsChanged = true;
    // The answer has to be queued before Show, because the question opens inside the index change.
    Runtime().AnswerNextBox(ui::vbYes);
    Show(2);
    EXPECT_EQ(Prompts(), std::vector<std::string>{Message(kApplyChanges)});
    // Yes stores to camera 1, which was on the page, although the list already stands at 2; camera
    // 2 keeps its own mail setting.
    EXPECT_EQ(State().Cameras(1).SendEmail, 1);
    EXPECT_EQ(State().Cameras(1).Triggers(1).OnTime, 0);
    EXPECT_EQ(State().Cameras(2).SendEmail, 0);
    EXPECT_FALSE(Context().window.RegionsChanged);
    EXPECT_FALSE(Check("chkEMail").isChecked());  // camera 2 shown

    // A refused on-time during the change: the message, then the next
    // camera anyway; nothing of the refused page is stored after trigger 1.
    OnTime(1).setEditText("");
    // This edit is here to be lost: the empty on-time is refused before the beep is stored, so
    // camera 2 keeps Alarm at 1.
    Check("chkAlarm").setChecked(false);
    Runtime().ClearRecords();
    Runtime().AnswerNextBox(ui::vbYes);
    Show(1);
    EXPECT_EQ(Prompts(), (std::vector<std::string>{Message(kApplyChanges), Message(kBadOnTime)}));
    EXPECT_EQ(State().Cameras(2).Alarm, 1);
    EXPECT_EQ(Context().window.PageCamera, 1);
}

}  // namespace
}  // namespace pv::viewer::test
