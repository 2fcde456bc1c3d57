/*
 * Feeds the wizard's on-screen wording from Config.ini through a table. Each row ties a key of one
 * page section to a control, a kind of text and, where needed, an index; naming rules derive the
 * rows once, from literal key lists. A load walks the rows in order, reads each value and puts it
 * on its control, then fills the message table. Row order matters for list items, because they are
 * appended as they come. An exception ends the load at that point, and what was already set stays.
 */
#include "wizard/pages/language_texts.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include <initializer_list>
#include <set>
#include <stdexcept>
#include <string>

#include "platform/ui/entry_point.h"
#include "wizard/pages/frm_main.h"

namespace pv::wizard {

namespace {

// fromStdString decodes the bytes as UTF-8.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

// substr cuts the count to the text's length, so a text shorter than the prefix compares unequal
// and does not throw.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// The target of one key of section Page<page>, by the rule of the page
// keys: labels get captions, buttons tool tips (the button arrays feed the
// member on that page), the list keys their list's items.
PageTextKey KeyOf(int page, std::string_view key) {
    // The comparison is case-sensitive, hence three spellings: LabIP, labAuthBoth and lbl64 all
    // take this branch. The key doubles as the control's name.
    if (StartsWith(key, "Lab") || StartsWith(key, "lab") || StartsWith(key, "lbl")) {
        return {page, key, TextTarget::Caption, key, -1, -1};
    }
    // These button arrays have one member per page, counted from 0: CmdNext on page 3 feeds member
    // 2.
    if (key == "CmdBack" || key == "CmdNext" || key == "CmdExit") {
        return {page, key, TextTarget::ToolTip, key, page - 1, -1};
    }
    // The Restart buttons begin on page 7, so pages 7, 8 and 9 give members 0, 1 and 2.
    if (key == "CmdRestart") {
        return {page, key, TextTarget::ToolTip, key, page - 7, -1};
    }
    // The key and the control differ in case; without this branch the last rule would look for a
    // control named CmdOK.
    if (key == "CmdOK") {
        return {page, key, TextTarget::ToolTip, "cmdOK", -1, -1};
    }
    // The last character is the column number, so one digit is the limit: Column3 gives column 3.
    if (StartsWith(key, "Column")) {
        return {page, key, TextTarget::Header, "ListViewSearch", -1, key.back() - '0'};
    }
    // Feeds member 1 of the CboChannel array, and there item 0 alone.
    if (key == "CboChannel") {
        return {page, key, TextTarget::FirstItem, key, 1, 0};
    }
    // The final digit counts from 1 and is cut off to get the list's name: ComKeyFormat2 becomes
    // list ComKeyFormat, item 1. A list with ten or more items would not fit this rule.
    if (StartsWith(key, "Com")) {  // ComSecurityMode1 ...: item 0 ...
        return {
            page, key, TextTarget::ListItem, key.substr(0, key.size() - 1), -1, key.back() - '1'};
    }
    // Whatever matched no rule above is taken as a single button, such as CmdSearch; a new key of
    // another kind needs its own branch before this line.
    return {page, key, TextTarget::ToolTip, key, -1, -1};
}

void AddPage(std::vector<PageTextKey>& keys, int page,
             std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        keys.push_back(KeyOf(page, name));
    }
}

std::vector<PageTextKey> MakePageTextKeys() {
    std::vector<PageTextKey> keys;
    AddPage(keys, 1,
            {"CmdWizard", "CmdSearch", "CmdLink", "CmdAbout", "CmdExit", "CmdDisPlay", "Column0",
             "Column1", "Column3"});
    AddPage(keys, 2,
            {"LabPwdComment", "LabPwdComment1", "LabPwdID", "LabPwdPwd", "LabPwdChgID",
             "LabPwdChgPwd", "LabPwdNewID", "LabPwdCofmID", "LabPwdNewPwd", "LabPwdCofmPwd",
             "CmdBack", "CmdNext", "CmdExit"});
    AddPage(keys, 3,
            {"LabSetIP", "LabIP", "LabSubMask", "LabGateway", "LabPriDNS", "LabSecDNS", "CmdBack",
             "CmdNext", "CmdExit"});
    AddPage(keys, 4,
            {"LabWireless", "LabConMode", "LabInfra", "LabAdh", "LabWSSID", "LabWChannel",
             "LabOldWepKey", "LabChangeWep", "LabNewWep", "LabReCWep", "lbl64", "lbl128", "LabASC",
             "LabHEX", "CmdBack", "CmdNext", "CmdExit"});
    AddPage(keys, 5, {"Lab6WInterFace",  "Lab6Wireless", "Lab6Enable",       "Lab6Disable",
                      "Lab6ConMode",     "Lab6Infra",    "Lab6Adh",          "Lab6WSSID",
                      "Lab6WChannel",    "Lab6SecMode",  "Lab6AUTH",         "LabOpen",
                      "LabShared",       "labAuthBoth",  "CmdBack",          "CmdNext",
                      "CmdExit",         "CboChannel",   "ComSecurityMode1", "ComSecurityMode2",
                      "ComSecurityMode3"});
    AddPage(keys, 6,
            {"Lab6WInterFace2",
             "Lab6Encryption",
             "Lab6Format",
             "Lab6DeKey",
             "Lab6Key1",
             "Lab6Key2",
             "Lab6Key3",
             "Lab6Key4",
             "LabPSKey",
             "CmdBack",
             "CmdNext",
             "CmdExit",
             "ComEncryptionMode1",
             "ComEncryptionMode2",
             "ComEncryptionMode3",
             "ComEncryptionMode4",
             "ComKeyFormat1",
             "ComKeyFormat2",
             "ComDefaultKey1",
             "ComDefaultKey2",
             "ComDefaultKey3",
             "ComDefaultKey4"});
    AddPage(keys, 7,
            {"LabLID", "LabLPWD", "LabLIP", "LabLMask", "LabLPDNS", "LabLSDNS", "LabLComm",
             "CmdBack", "CmdRestart"});
    AddPage(keys, 8,
            {"LabWID", "LabWPWD", "LabWIP", "LabWMask", "LabWESSID", "LabWChnel", "LabWKey",
             "LabWPDNS", "LabWSDNS", "LabWComm", "CmdBack", "CmdRestart"});
    AddPage(keys, 9,
            {"Lab6ID", "Lab6PWD", "Lab6IP", "Lab6Mask", "Lab6PDNS", "Lab6SDNS", "Lab6WStatus",
             "Lab6SSID", "Lab6Chnel", "Lab6Wkey1", "Lab6WKey2", "Lab6WKey3", "Lab6WKey4",
             "Lab6WPSKey", "Lab6Comm", "CmdBack", "CmdRestart"});
    AddPage(keys, 10, {"LabDev", "LabVer", "CmdOK"});
    return keys;
}

// One key's value onto its control; throws when the control cannot take it.
void Apply(frmMain& form, const PageTextKey& key, const std::string& value,
           std::set<std::string>& emptiedLists) {
    switch (key.target) {
        case TextTarget::Caption:
            form.ControlAs<QLabel>(key.control, key.controlIndex).setText(Q(value));
            return;
        case TextTarget::ToolTip:
            form.ControlAs<QAbstractButton>(key.control, key.controlIndex).setToolTip(Q(value));
            return;
        case TextTarget::Header:
            form.ListViewSearch.SetColumnHeader(key.item, value);
            return;
        case TextTarget::FirstItem: {
            auto& list = form.ControlAs<QComboBox>(key.control, key.controlIndex);
            // Qt ignores setItemText for a row that does not exist, so an empty list is raised as
            // a failure here.
            if (list.count() == 0) {
                throw std::out_of_range("the list " + std::string(key.control) + " is empty");
            }
            list.setItemText(0, Q(value));
            return;
        }
        case TextTarget::ListItem: {
            auto& list = form.ControlAs<QComboBox>(key.control, key.controlIndex);
            // Emptying and filling a list from code is no choice of the
            // operator: the list's handlers do not run.
            const QSignalBlocker quiet(list);
            // insert reports true for a list's first key only, so ComSecurityMode1 empties the
            // list and ComSecurityMode2 and 3 add to it.
            if (emptiedLists.insert(std::string(key.control)).second) {
                list.clear();
            }
            // Appends without looking at key.item, so a list's keys must stand in ascending order
            // in the table for text and position to agree.
            list.addItem(Q(value));
            return;
        }
    }
}

}  // namespace

const std::vector<PageTextKey>& PageTextKeys() {
    // Built on the first call and kept until the program ends; the views in the rows point into
    // string literals, so they stay valid too.
    static const std::vector<PageTextKey> keys = MakePageTextKeys();
    return keys;
}

bool LoadLanguageTexts(WizardContext& context) {
    if (!context.state.ConfigIniPresent) {
        return false;
    }
    const ini::IniFile& file = context.configIni;
    frmMain& form = context.form;
    const std::string problem = ui::RunGuarded("LoadLanguageTexts", [&] {
        form.setWindowTitle(Q(file.Read("Main", "frmMain")));
        // Lives for one load, so a repeated load empties the lists again instead of doubling their
        // items.
        std::set<std::string> emptiedLists;
        for (const PageTextKey& key : PageTextKeys()) {
            Apply(form, key, file.Read("Page" + std::to_string(key.page), key.key), emptiedLists);
        }
        // Messages count from 1, with keys Msg(1), Msg(2) and so on. They come after the controls,
        // so a control that throws leaves them untouched by this load.
        for (int n = 1; n <= MessageTable::kCount; ++n) {
            context.messages.Set(n, file.Read("AllMessage", "Msg(" + std::to_string(n) + ")"));
        }
    });
    return problem.empty();
}

}  // namespace pv::wizard
