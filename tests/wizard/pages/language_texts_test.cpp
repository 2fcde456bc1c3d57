// The wizard's texts: every page key names a control of its page, the
// shipped English Config.ini holds every key and puts each text where it
// belongs, a partial file empties what it lacks, and without the file the
// designed texts stay and every message is empty.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTabWidget>

#include <fstream>
#include <sstream>

#include "app_environment.h"
#include "wizard/pages/language_texts.h"
#include "wizard_fixture.h"

namespace pv::wizard::test {
namespace {

using TextsTest = WizardFlowFixture;

std::string ShippedConfigIni() {
    // Binary mode passes the line ends to the parser as they stand in the file. If the file cannot
    // be opened the result is an empty text, which the tests notice when they look for its
    // sections and keys.
    std::ifstream in(PV_WIZARD_CONFIG_INI, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int PageHolding(const frmMain& window, const QWidget* widget) {
    // The climb goes from the control through its parents to the first widget that is a page of
    // the tab control; 0 means that there is none.
    for (const QWidget* at = widget; at != nullptr; at = at->parentWidget()) {
        if (const int tab = window.tab->indexOf(const_cast<QWidget*>(at)); tab >= 0) {
            return tab + 1;
        }
    }
    return 0;
}

// The text a key's control shows for it.
std::string Shown(const frmMain& window, const PageTextKey& key) {
    // The target decides which property is read back. ControlAs throws when the control is of
    // another type, so a key with the wrong target fails and does not give an empty text.
    switch (key.target) {
        case TextTarget::Caption:
            return window.ControlAs<QLabel>(key.control, key.controlIndex).text().toStdString();
        case TextTarget::ToolTip:
            return window.ControlAs<QAbstractButton>(key.control, key.controlIndex)
                .toolTip()
                .toStdString();
        case TextTarget::Header:
            // The column headers belong to the camera list, so the key's item is the column and
            // its control name is not needed.
            return window.ListViewSearch.ColumnHeader(key.item);
        // Both targets are read from the item's position. They differ in filling: one belongs to a
        // list that is refilled whole, the other replaces just the first entry.
        case TextTarget::ListItem:
        case TextTarget::FirstItem:
            return window.ControlAs<QComboBox>(key.control, key.controlIndex)
                .itemText(key.item)
                .toStdString();
    }
    // Reached only by a value the switch does not list.
    return {};
}

TEST_F(TextsTest, EveryPageKeyNamesAControlOfItsPage) {
    // The number is fixed here because the loop below would pass just as well for a table that had
    // lost a key. Adding a key means raising it.
    EXPECT_EQ(PageTextKeys().size(), 132U);
    for (const PageTextKey& key : PageTextKeys()) {
        SCOPED_TRACE("Page" + std::to_string(key.page) + "/" + std::string(key.key));
        const QWidget* control = form->Control(key.control, key.controlIndex);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(PageHolding(*form, control), key.page);
    }
}

TEST_F(TextsTest, TheShippedFileHoldsEveryKeyAndEachTextLandsOnItsControl) {
    UseConfigIni(ShippedConfigIni());
    // The expected texts are read from the same parsed file, so the test checks where each text
    // lands and not how it is worded.
    const ini::IniFile& file = context->configIni;
    EXPECT_TRUE(LoadLanguageTexts(*context));

    EXPECT_EQ(form->windowTitle().toStdString(), file.Read("Main", "frmMain"));
    for (const PageTextKey& key : PageTextKeys()) {
        const std::string section = "Page" + std::to_string(key.page);
        SCOPED_TRACE(section + "/" + std::string(key.key));
        // A missing key would leave the control empty and could still compare equal below, so its
        // presence is asked for separately.
        ASSERT_TRUE(file.Lookup(section, key.key).has_value());
        EXPECT_EQ(Shown(*form, key), file.Read(section, key.key));
    }
    // Messages count from 1, and the last one is kCount itself.
    for (int n = 1; n <= MessageTable::kCount; ++n) {
        const std::string key = "Msg(" + std::to_string(n) + ")";
        ASSERT_TRUE(file.Lookup("AllMessage", key).has_value()) << key;
        EXPECT_FALSE(context->messages.Msg(n).empty()) << key;
    }
    // The dialogs' own sections.
    const struct {
        const char* section;
        std::vector<const char*> keys;
    } dialogs[] = {
        {"Message", {"FrmMessage", "LabComm", "CmdYes", "CmdNo", "CmdCancel"}},
        {"CheckPassword", {"frmCheckPassword", "LabID", "LabPWD", "cmdOK", "cmdCancel"}},
        {"SearchDisp", {"frmSearchDisp", "LabDisp"}},
        {"ChangeIP",
         {"frmChangeIPAddress", "LabChangeIP", "LabComm", "LabIP", "LabMask", "LabGWay", "cmdOK",
          "cmdCancel"}},
        {"BootDisp", {"frmBootDisp", "LabDisp"}},
        {"Page5", {"ComSecurityMode4", "ComSecurityMode5"}},
    };
    // These keys are not checked through the page table, so they are looked up in the file by
    // name. ComSecurityMode4 and 5 are further texts beside the three entries of the security
    // list.
    for (const auto& dialog : dialogs) {
        for (const char* key : dialog.keys) {
            EXPECT_FALSE(file.Read(dialog.section, key).empty()) << dialog.section << "/" << key;
        }
    }
}

TEST_F(TextsTest, FixedTextsStayWhateverTheFileSays) {
    // Each key has a fixed text near it: the text for CmdDisPlay goes to its tool tip while the
    // banner stays, and LabVer changes while the version in Label1 does not.
    UseConfigIni("[Page1]\nCmdDisPlay=Busy\n[Page10]\nLabVer=Release\n");
    EXPECT_TRUE(LoadLanguageTexts(*context));
    EXPECT_EQ(form->CmdDisPlay->text().toStdString(), kSearchBannerCaption);
    EXPECT_EQ(form->CmdDisPlay->toolTip().toStdString(), "Busy");
    EXPECT_EQ(form->Label1->text().toStdString(), kVersionText);
    EXPECT_EQ(form->LabVer->text().toStdString(), "Release");
}

TEST_F(TextsTest, AFileWithoutAPageSectionEmptiesThatPageOnly) {
    std::string text = ShippedConfigIni();
    const std::size_t from = text.find("[Page4]");
    const std::size_t to = text.find("[Page5]");
    // erase needs a starting point inside the text and throws for npos.
    ASSERT_NE(from, std::string::npos);
    // Everything from the header of Page4 up to the header of Page5 goes, so the other sections
    // stay as shipped.
    text.erase(from, to - from);
    UseConfigIni(text);
    EXPECT_TRUE(LoadLanguageTexts(*context));
    for (const PageTextKey& key : PageTextKeys()) {
        SCOPED_TRACE("Page" + std::to_string(key.page) + "/" + std::string(key.key));
        if (key.page == 4) {
            EXPECT_EQ(Shown(*form, key), "");
        } else {
            EXPECT_EQ(Shown(*form, key),
                      context->configIni.Read("Page" + std::to_string(key.page), key.key));
        }
    }
    // Index 3 of these arrays is on page 4. CmdExit 4 is on page 5 and shows that the emptying
    // stops at the page.
    EXPECT_TRUE(form->CmdBack(3).toolTip().isEmpty());
    EXPECT_TRUE(form->CmdNext(3).toolTip().isEmpty());
    EXPECT_TRUE(form->CmdExit(3).toolTip().isEmpty());
    EXPECT_FALSE(form->CmdExit(4).toolTip().isEmpty());
}

TEST_F(TextsTest, ListsRefillFromTheirKeysAndTheChannelListOnlyItsFirstItem) {
    UseConfigIni(
        "[Page5]\nCboChannel=Automatic\nComSecurityMode1=Off\nComSecurityMode2=WEP\n"
        "[Page6]\nComKeyFormat1=Hex\nComKeyFormat2=Text\n");
    // A choice is made before the load, because clearing a list with a current entry changes the
    // index and would raise the signal counted below.
    form->ComKeyFormat->setCurrentIndex(1);
    int choices = 0;
    QObject::connect(form->ComKeyFormat, &QComboBox::currentIndexChanged, [&] { ++choices; });
    EXPECT_TRUE(LoadLanguageTexts(*context));

    QComboBox& channels = form->CboChannel(1);
    // Only position 0 is replaced. Were the list refilled, the channels, which have no keys here,
    // would be lost.
    EXPECT_EQ(channels.count(), 12);
    EXPECT_EQ(channels.itemText(0).toStdString(), "Automatic");
    EXPECT_EQ(channels.itemText(11).toStdString(), "11");
    EXPECT_EQ(form->CboChannel(0).itemText(0).toStdString(), "1");  // the older page's list

    ASSERT_EQ(form->ComSecurityMode->count(), 3);
    EXPECT_EQ(form->ComSecurityMode->itemText(0).toStdString(), "Off");
    EXPECT_EQ(form->ComSecurityMode->itemText(2).toStdString(), "");  // key missing: empty item
    ASSERT_EQ(form->ComKeyFormat->count(), 2);
    EXPECT_EQ(form->ComKeyFormat->itemText(1).toStdString(), "Text");
    EXPECT_EQ(choices, 0);  // refilling is no choice of the operator
    // No key for this list is in the text at all, and still it has four entries. Missing texts
    // become empty entries, so the position of each later entry stays the same.
    EXPECT_EQ(form->ComEncryptionMode->count(), 4);
    EXPECT_EQ(form->ComEncryptionMode->itemText(3).toStdString(), "");
}

TEST_F(TextsTest, CameraListHeadersComeFromTheirKeys) {
    // Column2 is left out on purpose: its header becomes empty, and Column3 still lands on column
    // 3 because the number comes from the key and not from the order in the file.
    UseConfigIni("[Page1]\nColumn0=MAC\nColumn1=Address\nColumn3=Name\n");
    EXPECT_TRUE(LoadLanguageTexts(*context));
    EXPECT_EQ(form->ListViewSearch.ColumnHeader(0), "MAC");
    EXPECT_EQ(form->ListViewSearch.ColumnHeader(1), "Address");
    EXPECT_EQ(form->ListViewSearch.ColumnHeader(2), "");
    EXPECT_EQ(form->ListViewSearch.ColumnHeader(3), "Name");
}

TEST_F(TextsTest, WithoutTheFileNothingChangesAndMessagesStayEmpty) {
    context->configIni.LoadFromText(ShippedConfigIni());  // loaded, but not there at start
    // The file's content is there and complete, so what stops the filling is this flag alone.
    context->state.ConfigIniPresent = false;
    // The designed texts are taken before the call, to be compared with what stands there
    // afterwards.
    const std::string caption = form->ControlAs<QLabel>("LabIP").text().toStdString();
    const std::string tip = form->CmdNext(2).toolTip().toStdString();
    EXPECT_FALSE(LoadLanguageTexts(*context));
    EXPECT_EQ(form->ControlAs<QLabel>("LabIP").text().toStdString(), caption);
    EXPECT_EQ(form->CmdNext(2).toolTip().toStdString(), tip);
    EXPECT_EQ(form->ComSecurityMode->count(), 3);
    for (int n = 1; n <= MessageTable::kCount; ++n) {
        EXPECT_EQ(context->messages.Msg(n), "");
    }
    // Joined puts the line break between its two messages even when both are empty.
    EXPECT_EQ(context->messages.Joined(4, 5), "\r\n");
}

TEST_F(TextsTest, AMissingMessageKeyLeavesThatMessageEmpty) {
    UseConfigIni("[AllMessage]\nMsg(4)=Refused\n");
    EXPECT_TRUE(LoadLanguageTexts(*context));
    // Message 4 is followed by the line break and the empty message 5.
    EXPECT_EQ(context->messages.Joined(4, 5), "Refused\r\n");
    EXPECT_EQ(context->messages.Msg(27), "");
}

TEST_F(TextsTest, AControlThatCannotTakeItsTextStopsTheFilling) {
    // Each of the three sections has one text, so it can be told how far the filling came.
    UseConfigIni("[Page1]\nCmdWizard=Go\n[Page2]\nLabPwdID=Who\n[AllMessage]\nMsg(1)=Bad\n");
    delete form->Control("LabPwdComment1");  // the second key of Page2 finds no control
    // The failure comes back as false, and what was set before it is not undone.
    EXPECT_FALSE(LoadLanguageTexts(*context));
    EXPECT_EQ(form->CmdWizard->toolTip().toStdString(), "Go");  // set before the failure
    // The first key of Page2 is not in the file, so its empty label shows that the page was begun.
    EXPECT_EQ(form->ControlAs<QLabel>("LabPwdComment").text().toStdString(), "");
    EXPECT_NE(form->ControlAs<QLabel>("LabPwdID").text().toStdString(), "Who");
    // The messages are not loaded once a page has failed, although the file has a text for this
    // one.
    EXPECT_EQ(context->messages.Msg(1), "");
}

}  // namespace
}  // namespace pv::wizard::test
