// The pages of the settings window on the harness: the camera list's rows and
// its Enter keys, the web page's camera choice and addresses, the event log
// choice, the scan delay and the operator account.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "pv/ini/ini_file.h"
#include "pv/viewer/core/operator_login.h"
#include "pv/viewer/core/password_hash.h"
#include "settings_fixture.h"
#include "viewer/settings/camera_choice.h"

namespace pv::viewer::test {
namespace {

// Each test fills camera records through EnterSettings, opens a page by its node key, works the
// controls by their names and then compares what was recorded or stored. Camera calls, web page
// calls and message boxes pile up in recorders, so a test clears the one it is about to compare
// just before the step it measures. Values go the other way too: a test may set State() first, but
// only before the page is opened, because a page fills its controls as it opens.
class SettingsPagesTest : public SettingsFixture {
protected:
    // The cast to a reference throws std::bad_cast if the page is of another type, so a wrong
    // setup fails at once.
    KeptWebPage& Web() { return dynamic_cast<KeptWebPage&>(App().SettingsPages().Web()); }
    std::vector<std::string> RowTexts(int column) {
        auto& list = Control<QTreeWidget>("ListViewCamera");
        std::vector<std::string> texts;
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            texts.push_back(list.topLevelItem(i)->text(column).toStdString());
        }
        return texts;
    }
};

TEST_F(SettingsPagesTest, CameraListRowsSkipFreeSlotsAndShowDecodedNames) {
    EnterSettings(4, [](int slot, CameraRecord& rec) {
        // Slot 2 is left free, so the rows stand for slots 1, 3 and 4 while their shown numbers
        // still run 1, 2, 3.
        rec.Assign = slot != 2;
        rec.Enable = slot == 3;
        // The record holds the address as decimal bytes and the list shows them in hex: slot 1
        // ends in 251, shown as FB.
        rec.MacAddress = "0.17.34.51.68." + std::to_string(250 + slot);
        // 20013 is U+4E2D. 99999 is U+1869F, beyond 16 bits, so its decoded form takes a surrogate
        // pair in a QString.
        rec.ServerName = slot == 1 ? "Gate &#20013;" : slot == 3 ? "Far &#99999;" : "Plain";
    });
    EXPECT_EQ(RowTexts(kCameraListNumber), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(RowTexts(kCameraListName),
              (std::vector<std::string>{"Gate \u4e2d", "Far \U0001869f", "Plain"}));
    EXPECT_EQ(RowTexts(kCameraListAddress),
              (std::vector<std::string>{"127.0.0.1", "127.0.0.3", "127.0.0.4"}));
    EXPECT_EQ(RowTexts(kCameraListMac)[0], "00 11 22 33 44 FB");
    auto& list = Control<QTreeWidget>("ListViewCamera");
    std::vector<int> rowSlots;
    std::vector<bool> checked;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        rowSlots.push_back(SlotOfCameraRow(*list.topLevelItem(i)));
        checked.push_back(list.topLevelItem(i)->checkState(0) == Qt::Checked);
    }
    EXPECT_EQ(rowSlots, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(checked, (std::vector<bool>{false, true, false}));
    // Filling the rows (again) is no operator's check: no camera starts or stops.
    App().Services().settings->LoadCameraListPage();
    // QTreeWidget reports a check state set by code just as it reports a click, so filling the
    // rows has to be told apart from an operator's check.
    EXPECT_TRUE(CameraCalls().empty());
    for (const char* button : {"cmdApply", "cmdOpen", "cmdSaveAs"}) {
        EXPECT_FALSE(Control<QPushButton>(button).isHidden()) << button;
    }
}

TEST_F(SettingsPagesTest, EnterInTheAddressOrPortBoxAddsTheTypedCamera) {
    EnterSettings(1);
    for (const char* box : {"txtIPAddress", "txtPort"}) {
        // Without this the Add of the first box would still be in the record when the second box
        // is tested.
        CameraCalls().clear();
        auto& edit = Control<QLineEdit>(box);
        QTest::keyClicks(&edit, "1");
        EXPECT_TRUE(CameraCalls().empty()) << box;
        QTest::keyClick(&edit, Qt::Key_Return);
        EXPECT_EQ(CameraCalls(), std::vector<std::string>{"Add 1"}) << box;
    }
    // Five digits are enough for the highest port, 65535.
    EXPECT_EQ(Control<QLineEdit>("txtPort").maxLength(), 5);
}

TEST_F(SettingsPagesTest, WebPageOpensTheChosenCamerasPage) {
    EnterSettings(3, [](int slot, CameraRecord& rec) {
        rec.Protocol = slot == 1 ? 0 : 4;
        // Slot 1 has protocol 0 and port 8481, yet its page is expected on port 80; slot 3 has
        // protocol 4 and is expected on its own port, 8003.
        rec.Port = slot == 1 ? 8481 : 8000 + slot;
        rec.ServerName = "Cam &#20013;" + std::to_string(slot);
    });
    Web().calls.clear();
    Click(kPageWeb);
    const std::string first = "http://127.0.0.1:80\\" + State().DefaultPage;
    EXPECT_EQ(Web().calls,
              (std::vector<std::string>{"Stop", "Navigate " + first, "Navigate " + first}));
    auto& choice = Control<QComboBox>("cboWeb");
    ASSERT_EQ(choice.count(), 3);
    // Both the entries and CameraIDTexts count from 0, so index 1 belongs to slot 2.
    EXPECT_EQ(choice.itemText(1).toStdString(),
              State().CameraIDTexts[1] + "     Cam &#20013;2");  // not decoded
    Web().calls.clear();
    choice.setCurrentIndex(2);
    EXPECT_EQ(Web().calls,
              std::vector<std::string>{"Navigate http://127.0.0.3:8003\\" + State().DefaultPage});
    Web().calls.clear();
    Control<QPushButton>("cmdReload").click();
    EXPECT_EQ(Web().calls, std::vector<std::string>{"Refresh"});
    EXPECT_TRUE(Control<QPushButton>("cmdOpen").isHidden());
    // Back: the camera list freshly loaded, its node and panel; the key stays.
    Control<QPushButton>("cmdBackSetting").click();
    EXPECT_EQ(App().Form().tabMain().SelectedKey(), "Setting");
    EXPECT_EQ(ShownPage(), kPageCameraList);
    EXPECT_EQ(SelectedPage(), kPageCameraList);
    EXPECT_EQ(CurrentKey(), Key(kPageWeb));
    // The key still names the web page here although the camera list is shown; the next node click
    // must pass without a message box.
    Runtime().ClearRecords();
    Click(kPageAbout);
    EXPECT_TRUE(Runtime().Boxes().empty());
}

TEST_F(SettingsPagesTest, WebPageWithoutCamerasKeepsItsChoiceEmpty) {
    EnterSettings(0);
    Web().calls.clear();
    Click(kPageWeb);
    EXPECT_FALSE(Control<QComboBox>("cboWeb").isEnabled());
    EXPECT_EQ(Control<QComboBox>("cboWeb").count(), 0);
    // With no camera there is no address, so opening the page stops the browser and navigates
    // nowhere.
    EXPECT_EQ(Web().calls, std::vector<std::string>{"Stop"});
}

TEST_F(SettingsPagesTest, LogChoiceShowsTheListOfItsPosition) {
    EnterSettings(3);
    Click(kPageLog);
    auto& choice = Control<QComboBox>("cboLogList");
    ASSERT_EQ(choice.count(), 3);
    EXPECT_EQ(App().Context().window.PageCamera, 0);
    // Each entry differs from the one before it, since a combo box signals no change when given
    // the index it already has.
    for (int entry : {2, 0, 1}) {
        choice.setCurrentIndex(entry);
        // All sixteen lists are checked, so lists 4 to 16 must stay hidden whichever entry is
        // chosen; entry 2 shows list 3.
        for (int list = 1; list <= 16; ++list) {
            EXPECT_EQ(App().Form().lvLogList(list).isHidden(), list != entry + 1)
                << "entry " << entry << " list " << list;
        }
    }
    for (const char* button : {"cmdApply", "cmdOpen", "cmdSaveAs"}) {
        EXPECT_TRUE(Control<QPushButton>(button).isHidden()) << button;
    }
}

// The stored delay and the chosen one are positions in the drop-down list, counted from 0, while
// the interval is in milliseconds.
struct ScanCase {
    std::int32_t stored;
    std::int32_t viewMode;
    int chosen;
    int shownAtLoad;
    std::int32_t scanInterval;  // 0: the timer is left alone
};

// The fixture is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class ScanDelayTest : public SettingsPagesTest, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(ScanDelayTest, LoadsClampedAndAppliesToTheRunningScan) {
    const ScanCase& c = GetParam();
    EnterSettings(1);
    State().ScanDelay = c.stored;
    State().ViewMode = c.viewMode;
    // No choice in the list gives 1234, as they are whole seconds, so finding it afterwards proves
    // that Apply left the timer alone.
    App().Form().tmrScan.SetInterval(ui::Milliseconds(1234));
    Click(kPageOthers);
    auto& delays = Control<QComboBox>("cboScanDelay");
    ASSERT_EQ(delays.count(), 20);
    EXPECT_EQ(delays.itemText(19), "20");
    // A stored value outside the list is shown as its nearest end: 25 as position 19, -4 as
    // position 0.
    EXPECT_EQ(delays.currentIndex(), c.shownAtLoad);
    delays.setCurrentIndex(c.chosen);
    Control<QPushButton>("cmdApply").click();
    EXPECT_EQ(State().ScanDelay, c.chosen);
    // Position 19 reads "20" and gives 20000 ms, but only in the scan view; in the other views the
    // new delay is just stored.
    EXPECT_EQ(App().Form().tmrScan.Interval().count(), c.scanInterval ? c.scanInterval : 1234);
    EXPECT_FALSE(App().Services().settings->PageChanged(Key(kPageOthers)));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanDelayTest,
                         ::testing::Values(ScanCase{3, kViewScan, 19, 3, 20000},
                                           ScanCase{3, kViewFour, 0, 3, 0},
                                           ScanCase{25, kViewScan, 19, 19, 20000},
                                           ScanCase{-4, kViewSingle, 5, 0, 0}));

TEST_F(SettingsPagesTest, AccountApplyWritesTheLoginFileBeforeTheAccountChanges) {
    EnterSettings(1);
    Click(kPageAccount);
    EXPECT_EQ(Control<QLineEdit>("txtAdminPassword").text(), "");  // the hash is never shown
    EXPECT_EQ(Control<QLineEdit>("txtAdminPassword").echoMode(), QLineEdit::Password);
    // Both texts carry outer spaces, which Apply must strip before it stores the name and hashes
    // the password.
    Control<QLineEdit>("txtAdminID").setText("  keeper ");
    Control<QLineEdit>("txtAdminPassword").setText(" s3cret ");
    Control<QCheckBox>("chkCheckPassword").setChecked(true);
    Control<QPushButton>("cmdApply").click();
    EXPECT_EQ(State().OperatorUser, "keeper");
    EXPECT_TRUE(VerifyPassword("s3cret", State().OperatorPassword));
    EXPECT_EQ(State().CheckPasswordAtStart, 1);
    const auto file = LoginDataPath(data.path());
    ASSERT_TRUE(std::filesystem::exists(file));
    // The login file must be readable and writable by its owner alone; a single group or other bit
    // fails the comparison.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ini::IniFile written(file);
    ASSERT_TRUE(written.Load());
    EXPECT_EQ(written.Read("1", "1b", State().ValueKey), "keeper");
    EXPECT_EQ(written.Read("1", "1c", State().ValueKey), "0");
    EXPECT_EQ(written.Read("1", "1d", State().ValueKey), "1");
    GlobalState reread = State();
    // The name is emptied in the copy so that it can only come back from the file.
    reread.OperatorUser.clear();
    EXPECT_TRUE(LoadLoginData(reread));
    EXPECT_EQ(reread.OperatorUser, "keeper");

    // An empty password box keeps the password; clearing the check writes 0.
    const std::string hash = State().OperatorPassword;
    // Leaving the page and returning loads it afresh, with the password box empty again.
    Click(kPageAbout);
    Click(kPageAccount);
    Control<QCheckBox>("chkCheckPassword").setChecked(false);
    EXPECT_TRUE(App().Services().settings->PageChanged(Key(kPageAccount)));
    Control<QPushButton>("cmdApply").click();
    EXPECT_EQ(State().OperatorPassword, hash);
    // The file is read again, because the object still holds what it read after the first Apply.
    ASSERT_TRUE(written.Load());
    EXPECT_EQ(written.Read("1", "1d", State().ValueKey), "0");

    // A file that cannot be written: the message, and the account as it was.
    std::filesystem::remove_all(data.path() / "Data");
    // A plain file now stands where the folder belongs, so the write fails even for a user whom
    // permission bits would not stop.
    std::ofstream(data.path() / "Data") << "in the way";
    Control<QLineEdit>("txtAdminID").setText("other");
    Runtime().ClearRecords();
    Control<QPushButton>("cmdApply").click();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"ErrApplyAccount"});
    EXPECT_EQ(State().OperatorUser, "keeper");
    EXPECT_EQ(State().OperatorPassword, hash);
}

}  // namespace
}  // namespace pv::viewer::test
