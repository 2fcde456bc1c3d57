// The language texts of the main window: every caption, header, tab, item
// and table from a fixture Language.ini lands where it belongs; the pop-up
// entries fall back to their built-in captions; a missing key gives an
// empty text; without the file nothing changes.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "viewer/core/forms/frm_main.h"
#include "viewer_fixture.h"

namespace pv::viewer::test {
namespace {

// A Language.ini whose every text names its own section and key.
std::string NamingFile(const std::vector<std::pair<std::string, std::vector<std::string>>>& keys) {
    // Each value repeats its section and key, for example "strSecond=General.strSecond" under
    // "[General]", so a text read from the wrong section or key shows up in the failed comparison.
    std::string text;
    for (const auto& [section, names] : keys) {
        text += "[" + section + "]\n";
        for (const std::string& name : names) {
            text += name + "=" + section + "." + name + "\n";
        }
    }
    return text;
}

std::vector<std::string> Numbered(const std::string& stem, int from, int to) {
    std::vector<std::string> keys;
    // Both ends are included: "Hint" from 0 to 34 gives 35 keys. A start above the end gives an
    // empty list.
    for (int i = from; i <= to; ++i) {
        keys.push_back(stem + std::to_string(i));
    }
    return keys;
}

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    // The parts are appended in the order given and duplicates are kept, so the keys appear in the
    // file in that same order.
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

std::string Caption(QWidget* control) {
    // The casts give null for a null control as well as for another type, so a control that was
    // not found falls through to the marker at the end.
    if (auto* label = qobject_cast<QLabel*>(control)) {
        return label->text().toStdString();
    }
    // QAbstractButton is the common base of push buttons and check boxes, so one branch serves
    // both the cmd and the chk controls.
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        return button->text().toStdString();
    }
    if (auto* frame = qobject_cast<QGroupBox*>(control)) {
        return frame->title().toStdString();
    }
    // The marker differs from an empty string, because an empty caption is a valid result that
    // some tests expect for a missing key.
    return "<no caption>";
}

std::vector<std::string> Headers(QWidget* control) {
    std::vector<std::string> headers;
    auto* list = qobject_cast<QTreeWidget*>(control);
    // The null check stands first in the condition, so a control that is no tree widget gives an
    // empty list instead of a crash.
    for (int i = 0; list != nullptr && i < list->columnCount(); ++i) {
        headers.push_back(list->headerItem()->text(i).toStdString());
    }
    return headers;
}

std::vector<std::string> Items(QWidget* control) {
    std::vector<std::string> items;
    auto* combo = qobject_cast<QComboBox*>(control);
    // As with the headers, a control of another type gives an empty list, which then fails against
    // the expected items.
    for (int i = 0; combo != nullptr && i < combo->count(); ++i) {
        items.push_back(combo->itemText(i).toStdString());
    }
    return items;
}

// The controls whose caption comes from the key of their own name.
const std::vector<std::string> kSameNameCaptions = {"cmdApply",
                                                    "cmdSaveAs",
                                                    "cmdOpen",
                                                    "cmdDeleteCamera",
                                                    "cmdSearch",
                                                    "cmdChangeIP",
                                                    "cmdBackSetting",
                                                    "cmdReload",
                                                    "frameCameraList",
                                                    "frameAddCamera",
                                                    "lblIPAddress",
                                                    "lblPort",
                                                    "cmdAddRegion",
                                                    "cmdDeleteRegion",
                                                    "cmdClearAllRegion",
                                                    "fraRegion",
                                                    "fraSensitivityLevel",
                                                    "lblSenLow",
                                                    "lblSenHigh",
                                                    "fraMotionOption",
                                                    "chkAlarm",
                                                    "chkEMail",
                                                    "chkPlayMusic",
                                                    "cmdBrowseMusic",
                                                    "lblMusicIntervalTime",
                                                    "chkInvokeOutputTrigger1",
                                                    "chkInvokeOutputTrigger2",
                                                    "cmdReset",
                                                    "cmdFactoryReset",
                                                    "fraUpdateFW",
                                                    "cmdUpdate",
                                                    "cmdBrowse",
                                                    "lblMailServer",
                                                    "lblMailFrom",
                                                    "lblMailTo",
                                                    "lblSubject",
                                                    "lblUserName",
                                                    "lblPassword",
                                                    "lblIntervalTime",
                                                    "lblProxyServerAddress",
                                                    "lblProxyServerPort",
                                                    "chkProxyServer",
                                                    "chkBypassProxyServer",
                                                    "lblRecycle",
                                                    "chkRecycle",
                                                    "chkKeepFile",
                                                    "cmdAddPath",
                                                    "cmdDeletePath",
                                                    "cmdModifyPath",
                                                    "fraStorageList",
                                                    "fraReserveSpace",
                                                    "fraLogStorage",
                                                    "fraSplitRecFile",
                                                    "chkRestoreRecordStatus",
                                                    "lblDateModeStart",
                                                    "lblDateModeStop",
                                                    "lblWeekStart",
                                                    "lblWeekStop",
                                                    "cmdAddSchedule",
                                                    "cmdDelSchedule",
                                                    "fraAddScedule",
                                                    "fraScanDelay",
                                                    "lblsec",
                                                    "lblDescription",
                                                    "fraPT",
                                                    "lblCoordinatesX",
                                                    "lblCoordinatesY",
                                                    "lblPTDelayTime",
                                                    "cmdWritePoint",
                                                    "fraAdmin",
                                                    "lblAdminID",
                                                    "lblAdminPassword",
                                                    "chkCheckPassword"};

// Several lists share these keys: colIndex heads a column in the camera, region and schedule
// lists, and colIPAddress one in the camera, search and log lists.
const std::vector<std::string> kColumnKeys = {
    "colIndex",        "colName",        "colIPAddress", "colMACAddress", "colCoordinates",
    "colStorageIndex", "colStoragePath", "colMode",      "colStartDate",  "colStartTime",
    "colStopDate",     "colStopTime",    "colDayOfWeek", "colDate",       "colEvent"};

// Six of these sixteen entries, mnuConnect to mnuTrig2OFF, are checked in PopupToggleTexts; the
// other ten are checked as captions of toolbar tools.
const std::vector<std::string> kPopupKeys = {
    "mnuExit",         "mnuMin",     "mnuManualRecord", "mnuScheduleRecord",
    "mnuMotionRecord", "mnuConnect", "mnuDisconnect",   "mnuTrig1ON",
    "mnuTrig1OFF",     "mnuTrig2ON", "mnuTrig2OFF",     "mnuSnapshot",
    "mnuRotate",       "mnuAudio",   "mnuZoomMode",     "mnuRecord"};

// The page keys are copied from the program's own table, so the fixture and the expected tab keys
// follow when a page is added or renamed there.
const std::vector<std::string> kPageKeys(kSettingPageLanguageKeys.begin(),
                                         kSettingPageLanguageKeys.end());

std::string FullFixture() {
    // The numbered keys start where the program's tables start: messages, camera names and strings
    // at 1, hints and HTTP errors at 0. The ranges must cover the tables, because a key left out
    // would be read as an empty text.
    std::string text = NamingFile({
        {"PopupMenu", kPopupKeys},
        {"frmSetting",
         Joined({kPageKeys,
                 kSameNameCaptions,
                 kColumnKeys,
                 Numbered("Message", 1, 40),
                 Numbered("chkWeekDay", 1, 7),
                 {"cmdAddCamera", "tabsSearch", "tabsInputIP", "cboDetectAll", "cboDetectRegion",
                  "lblTriggerOnTime", "itemTriggerOnTime", "tabDateMode", "tabWeekMode"}})},
        {"frmMain", Joined({Numbered("Message", 1, 20), Numbered("Hint", 0, 34)})},
        {"General", Joined({Numbered("Message", 1, 10),
                            Numbered("CameraID", 1, 16),
                            Numbered("HttpErrMsg", 0, 9),
                            Numbered("String", 1, 4),
                            {"strSecond"}})},
    });
    // Three status panel strings: String4 is in the file but not read.
    text.insert(text.find("[General]\n") + 10, "TotalString=3\n");
    return text;
}

class LanguageTexts : public ViewerFixture {
protected:
    frmMain& Form() { return App().Form(); }
    // The index is for controls that share one name, such as cmdAddCamera 0 and 1; -1 stands for a
    // control without an index. A missing control fails the test by name but is still returned as
    // null.
    QWidget* Control(const std::string& name, int index = -1) {
        QWidget* control = Form().Control(name, index);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
};

TEST_F(LanguageTexts, EveryCaptionAndTableOfTheFileLandsOnItsControl) {
    // The file has to be in place before Start, because the texts are read while the window loads;
    // writing it later would leave the earlier texts on the controls.
    folder.Write("Lang/Standard/Language.ini", FullFixture());
    ASSERT_EQ(Start(), StartOutcome::Running);

    // For these controls the name is also the key in frmSetting, so a single loop can compute the
    // expected text: cmdApply shows "frmSetting.cmdApply".
    for (const std::string& name : kSameNameCaptions) {
        EXPECT_EQ(Caption(Control(name)), "frmSetting." + name) << name;
    }
    // Both buttons of this name take their caption from one key that carries no index.
    for (int index : {0, 1}) {
        EXPECT_EQ(Caption(Control("cmdAddCamera", index)), "frmSetting.cmdAddCamera");
    }
    // Three neighbours are filled from different places: the label and the one combo item come
    // from frmSetting, while the unit comes from strSecond in General.
    for (int index : {1, 2}) {
        EXPECT_EQ(Caption(Control("lblTriggerOnTime", index)), "frmSetting.lblTriggerOnTime");
        EXPECT_EQ(Caption(Control("lblTriggerOnTimeUnit", index)), "General.strSecond");
        EXPECT_EQ(Items(Control("cboTriggerOnTime", index)),
                  std::vector<std::string>{"frmSetting.itemTriggerOnTime"});
    }
    EXPECT_EQ(Caption(Control("lblMusicSec")), "General.strSecond");
    EXPECT_EQ(Caption(Control("lblSecond")), "General.strSecond");
    // Here the index is part of the key, so day 3 shows the text of chkWeekDay3.
    for (int d = 1; d <= 7; ++d) {
        EXPECT_EQ(Caption(Control("chkWeekDay", d)), "frmSetting.chkWeekDay" + std::to_string(d));
    }
    // The title is not taken from the fixture, whose texts all have the form section.key.
    EXPECT_EQ(Caption(Control("lblTitle")), "Pelorix Pro");
    EXPECT_EQ(Caption(Control("lblVersion")), "Version 1.0");  // the version file's
    // The order of the items matters: detecting all comes first and detecting the region second.
    EXPECT_EQ(Items(Control("cboDetectRegion")),
              (std::vector<std::string>{"frmSetting.cboDetectAll", "frmSetting.cboDetectRegion"}));
    // The cast to a reference throws if the control is of another class, which ends the test at
    // this point instead of letting it go on with a bad pointer.
    auto& addCamera = dynamic_cast<KeyedTabs&>(*Control("tabAddCamera"));
    EXPECT_EQ(addCamera.tabText(0).toStdString(), "frmSetting.tabsSearch");
    EXPECT_EQ(addCamera.tabText(1).toStdString(), "frmSetting.tabsInputIP");
    auto& schedule = dynamic_cast<KeyedTabs&>(*Control("tabAddSchedule"));
    EXPECT_EQ(schedule.tabText(0).toStdString(), "frmSetting.tabDateMode");
    EXPECT_EQ(schedule.tabText(1).toStdString(), "frmSetting.tabWeekMode");

    // Builds the expected header from a column key, so col("colName") is "frmSetting.colName".
    auto col = [](const char* key) { return std::string("frmSetting.") + key; };
    EXPECT_EQ(Headers(Control("ListViewCamera")),
              (std::vector<std::string>{col("colIndex"), col("colName"), col("colIPAddress"),
                                        col("colMACAddress")}));
    EXPECT_EQ(
        Headers(Control("ListViewSearch")),
        (std::vector<std::string>{col("colName"), col("colIPAddress"), col("colMACAddress")}));
    EXPECT_EQ(Headers(Control("ListViewMotionRegion")),
              (std::vector<std::string>{col("colIndex"), col("colCoordinates")}));
    EXPECT_EQ(Headers(Control("ListViewStorage")),
              (std::vector<std::string>{col("colStorageIndex"), col("colStoragePath")}));
    EXPECT_EQ(Headers(Control("ListViewSchedule")),
              (std::vector<std::string>{col("colIndex"), col("colMode"), col("colStartDate"),
                                        col("colStartTime"), col("colStopDate"), col("colStopTime"),
                                        col("colDayOfWeek")}));
    // There are sixteen log lists, one for each position, and they share the same three headers.
    for (int n = 1; n <= 16; ++n) {
        EXPECT_EQ(Headers(&Form().lvLogList(n)),
                  (std::vector<std::string>{col("colDate"), col("colIPAddress"), col("colEvent")}));
    }

    // The page keys name the settings pages' tabs; entry 0 is the title.
    const MainWindowTexts& texts = App().Context().texts;
    EXPECT_EQ(texts.SettingPageKeys[0], "Pelorix Pro");
    EXPECT_EQ(Form().tab().Key(1), "Pelorix Pro");
    // The title takes the first place, which shifts the page keys by one in the array and by two
    // in the tab, whose keys count from 1. For k = 0 the text is entry 1 of the array and tab 2;
    // anyone adding a page must keep both in step.
    for (std::size_t k = 0; k < kPageKeys.size(); ++k) {
        EXPECT_EQ(texts.SettingPageKeys[k + 1], "frmSetting." + kPageKeys[k]);
        EXPECT_EQ(Form().tab().Key(static_cast<int>(k) + 2), "frmSetting." + kPageKeys[k]);
    }
    // The current page is remembered by its translated text and not by the key name, so it has to
    // be set from the same texts as the tabs or it would match none of them.
    EXPECT_EQ(App().Context().window.CurrentPageKey, "frmSetting.NodeCameraSetting");
    // Messages count from 1 in the file but from 0 in the array, so Message40 is entry 39.
    EXPECT_EQ(texts.SettingMessages[0], "frmSetting.Message1");
    EXPECT_EQ(texts.SettingMessages[39], "frmSetting.Message40");
    EXPECT_EQ(texts.EventTexts[0], "frmMain.Message1");
    EXPECT_EQ(texts.EventTexts[19], "frmMain.Message20");
    ASSERT_TRUE(texts.StatusPanelStrings.has_value());
    // The number of strings comes from TotalString, not from the keys present: with 3, String1 to
    // String3 are read and String4 is left out.
    EXPECT_EQ(*texts.StatusPanelStrings,
              (std::vector<std::string>{"General.String1", "General.String2", "General.String3"}));
    EXPECT_EQ(State().GeneralMessages[0], "General.Message1");
    EXPECT_EQ(State().GeneralMessages[9], "General.Message10");
    // Camera names are shifted like the messages, so entry 4 holds CameraID5.
    EXPECT_EQ(State().CameraIDTexts[4], "General.CameraID5");
    // HTTP errors are numbered from 0 in the file, so here the index and the number in the key
    // agree.
    EXPECT_EQ(State().HttpErrorTexts[0], "General.HttpErrMsg0");
    EXPECT_EQ(State().HttpErrorTexts[9], "General.HttpErrMsg9");
    // The hint of a skin button goes into entry 5 of its state texts, and the number of the hint
    // is the row in the table: Hint34 belongs to the last row checked, 34.
    EXPECT_EQ(State().SkinButtonTable[0].StateTexts[5], "frmMain.Hint0");
    EXPECT_EQ(State().SkinButtonTable[34].StateTexts[5], "frmMain.Hint34");
    // These entries come in on/off pairs, connect and disconnect first, then the two triggers. The
    // order is fixed, because the array is read by position.
    EXPECT_EQ(State().PopupToggleTexts,
              (std::array<std::string, 6>{"PopupMenu.mnuConnect", "PopupMenu.mnuDisconnect",
                                          "PopupMenu.mnuTrig1ON", "PopupMenu.mnuTrig1OFF",
                                          "PopupMenu.mnuTrig2ON", "PopupMenu.mnuTrig2OFF"}));
    // The IDs of the tools do not follow from the keys (ID_MINIMIZE takes mnuMin, ID_RECORDMENU
    // takes mnuRecord), so the pairs are written out.
    const std::vector<std::pair<std::string, std::string>> tools = {
        {"ID_EXIT", "mnuExit"},
        {"ID_MINIMIZE", "mnuMin"},
        {"ID_MANUAL_RECORD", "mnuManualRecord"},
        {"ID_SCHEDULE_RECORD", "mnuScheduleRecord"},
        {"ID_MOTION_RECORD", "mnuMotionRecord"},
        {"ID_SNAPSHOT", "mnuSnapshot"},
        {"ID_ROTATE", "mnuRotate"},
        {"ID_AUDIO", "mnuAudio"},
        {"ID_ZOOMMODE", "mnuZoomMode"},
        {"ID_RECORDMENU", "mnuRecord"}};
    for (const auto& [tool, key] : tools) {
        EXPECT_EQ(Form().tbr().Tools(tool).Caption(), "PopupMenu." + key) << tool;
    }
}

TEST_F(LanguageTexts, PopupEntriesFallBackAndOtherMissingKeysGiveEmptyTexts) {
    // The file exists but holds three keys in two sections and no General section, which separates
    // a missing key from a missing file.
    folder.Write("Lang/Standard/Language.ini",
                 "[PopupMenu]\nmnuAudio=Sound\nmnuTrig2OFF=Second off\n"
                 "[frmSetting]\nlblIPAddress=Address:\n");
    ASSERT_EQ(Start(), StartOutcome::Running);
    EXPECT_EQ(Form().tbr().Tools("ID_ROTATE").Caption(), "Rotate");
    EXPECT_EQ(Form().tbr().Tools("ID_EXIT").Caption(), "Exit");
    EXPECT_EQ(Form().tbr().Tools("ID_AUDIO").Caption(), "Sound");
    // The fallback works entry by entry: five built-in captions stand next to the one that the
    // file gives, "Second off".
    EXPECT_EQ(State().PopupToggleTexts,
              (std::array<std::string, 6>{"Connect", "Disconnect", "Trig1 ON", "Trig1 OFF",
                                          "Trig2 ON", "Second off"}));
    EXPECT_EQ(Caption(Control("lblIPAddress")), "Address:");
    // Outside the pop-up menu a missing key has no fallback, so the caption is set to an empty
    // text.
    EXPECT_EQ(Caption(Control("lblPort")), "");
    EXPECT_EQ(State().SkinButtonTable[7].StateTexts[5], "");  // the skin file's tip is replaced
    // Without TotalString the optional stays unset, which is different from a list with no strings
    // in it.
    EXPECT_FALSE(App().Context().texts.StatusPanelStrings.has_value());
}

TEST_F(LanguageTexts, WithoutTheFileNothingChanges) {
    // The file has to go before Start. The start still has to succeed, since the language texts
    // are not a condition for running.
    std::filesystem::remove(folder.LanguageFolder() / "Language.ini");
    ASSERT_EQ(Start(), StartOutcome::Running);
    EXPECT_EQ(Form().tbr().Tools("ID_TRIG1").Caption(), "Trig1 ON");  // the layout's caption
    EXPECT_EQ(Caption(Control("cmdApply")), "");
    EXPECT_EQ(Items(Control("cboDetectRegion")), std::vector<std::string>{});
    // Even the built-in pop-up captions are not filled in here: they replace missing keys of a
    // file that exists, while a missing file skips the whole step.
    EXPECT_EQ(State().PopupToggleTexts, (std::array<std::string, 6>{}));
    EXPECT_EQ(App().Context().texts.SettingMessages, (std::array<std::string, 40>{}));
    EXPECT_FALSE(App().Context().texts.StatusPanelStrings.has_value());
    // The skin button file's tool tip stays.
    EXPECT_FALSE(State().SkinButtonTable[0].StateTexts[5].empty());
    // A direct lookup without the file gives an empty text and does not fail, so callers need no
    // check of their own.
    EXPECT_EQ(GetLanguageText(State(), "General", "Message3"), "");
}

TEST_F(LanguageTexts, ATotalStringThatIsNoNumberEndsTheLoadAtThatStep) {
    // The text "many" cannot be converted to a number. Message1 and HttpErrMsg0 in the same
    // section are valid, so if they stay empty below, the load ended before it reached them.
    folder.Write("Lang/Standard/Language.ini",
                 "[frmSetting]\nMessage1=first\n[General]\nTotalString=many\nMessage1=general\n"
                 "HttpErrMsg0=bad\n");
    // The failed conversion ends the load of the texts but not the start of the program.
    ASSERT_EQ(Start(), StartOutcome::Running);
    // The settings messages are read before TotalString and keep their value; the general messages
    // and HTTP errors come after it and stay empty. Moving the steps would change which texts
    // survive a bad number.
    EXPECT_EQ(App().Context().texts.SettingMessages[0], "first");
    EXPECT_EQ(State().GeneralMessages[0], "");
    EXPECT_EQ(State().HttpErrorTexts[0], "");
}

TEST_F(LanguageTexts, OurEnglishFileHasEveryKeyTheWindowsUse) {
    // Nothing is written into the folder here, so the start reads the Language.ini that the
    // fixture provides.
    ASSERT_EQ(Start(), StartOutcome::Running);
    // A missing key would give an empty caption without any error at run time, so checking for
    // empty texts is how a forgotten or misspelled key is found.
    for (const std::string& name : kSameNameCaptions) {
        EXPECT_FALSE(Caption(Control(name)).empty()) << name;
    }
    const MainWindowTexts& texts = App().Context().texts;
    for (const std::string& text : texts.SettingMessages) {
        EXPECT_FALSE(text.empty());
    }
    for (const std::string& text : texts.EventTexts) {
        EXPECT_FALSE(text.empty());
    }
    for (const auto& record : State().SkinButtonTable) {
        EXPECT_FALSE(record.StateTexts[5].empty()) << record.ElementName;
    }
    // The braces need one common type, which both tables have; they are copied into the list, so
    // the state itself is not touched.
    for (const auto& table : {State().GeneralMessages, State().HttpErrorTexts}) {
        for (const std::string& text : table) {
            EXPECT_FALSE(text.empty());
        }
    }
    for (const std::string& text : State().CameraIDTexts) {
        EXPECT_FALSE(text.empty());
    }
    // The value is set when TotalString is present in the file, so this also checks for that key.
    ASSERT_TRUE(texts.StatusPanelStrings.has_value());
    for (const char* section : {"frmLoginWnd", "frmLogin", "frmChangeIPAddress", "frmPlayMenu",
                                "frmProgress", "frmTFTPProgress", "frmSelectDir", "frmNewFolder"}) {
        // A section passes if it has at least one of the two texts; it fails when both are empty,
        // which is also what an absent section gives.
        EXPECT_FALSE(GetLanguageText(State(), section, "cmdOK").empty() &&
                     GetLanguageText(State(), section, "Caption").empty())
            << section;
    }
    // These three messages are looked up by section and key at the time of the call, as a dialog
    // would do, and not through the loaded table.
    for (const char* key : {"Message3", "Message4", "Message5"}) {
        EXPECT_FALSE(GetLanguageText(State(), "General", key).empty()) << key;
    }
}

}  // namespace
}  // namespace pv::viewer::test
