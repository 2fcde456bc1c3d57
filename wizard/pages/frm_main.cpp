/*
 * Builds the wizard's window in code and turns its pages. The constructor first makes one tab
 * panel per page, since each builder puts its controls on a panel that must already exist. Small
 * Add functions create the controls, name them and enter them in controls_, where Control finds
 * them by name and index; many are also kept in members. ShowPage and ShownPage count pages from 1
 * in tab order, while the panel array has its own numbering from PanelOfPage. Activation and
 * closing are passed on to callbacks.
 */
#include "wizard/pages/frm_main.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>

namespace pv::wizard {

namespace {

using namespace wizard_geometry;

QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The bottom row of every page: Back, Next (or Restart), Exit.
constexpr QRect kBackPlace{370, 432, 80, 30};
constexpr QRect kNextPlace{460, 432, 80, 30};
constexpr QRect kExitPlace{550, 432, 80, 30};
constexpr QRect kTitlePlace{30, 20, 580, 28};
constexpr std::string_view kRestartRemark =
    "Press Restart to write these settings to the camera and restart it.";

// A page's caption column and its value or box column.
constexpr int kCaptionLeft = 60;
constexpr int kCaptionWidth = 200;
constexpr int kValueLeft = 270;
constexpr int kValueWidth = 250;
constexpr int kRowHeight = 24;

// Caption and Value share the row arithmetic, so equal arguments line up: with the defaults, row 2
// lies at 70 + 2 * 34 = 138. Lists placed with literal numbers, such as page 4's channel list at
// 138, follow the same grid and have to move with it.
constexpr QRect Caption(int row, int top = 70, int step = 34) {
    return {kCaptionLeft, top + row * step, kCaptionWidth, kRowHeight};
}
constexpr QRect Value(int row, int top = 70, int step = 34) {
    return {kValueLeft, top + row * step, kValueWidth, kRowHeight};
}

// The colour is written as six hex digits with leading zeros, so a value of 0xFF becomes #0000ff;
// without the padding it would be no valid colour, or a different one.
void Grey(QLineEdit* box) {
    box->setStyleSheet(
        QStringLiteral("background-color: #%1;").arg(kDisabledBoxColour, 6, 16, QLatin1Char('0')));
}

}  // namespace

// Opens or closes a pair of boxes together. Closing also empties both, so a text typed before
// can't be read back as a new value once the choice is withdrawn; opening leaves the text alone.
void SetNewValueBoxesOpen(QLineEdit& value, QLineEdit& confirmation, bool open) {
    for (QLineEdit* box : {&value, &confirmation}) {
        if (open) {
            box->setStyleSheet(QString());  // the window's own background
        } else {
            Grey(box);
            box->clear();
        }
        box->setEnabled(open);
    }
}

// Gives the key under which a control is registered and found: ("CboChannel", 1) becomes
// CboChannel(1), and a negative index leaves the bare name. 0 counts as an index, so CboChannel(0)
// is not found under CboChannel.
std::string ControlKey(std::string_view name, int index) {
    std::string key(name);
    if (index >= 0) {
        key += "(" + std::to_string(index) + ")";
    }
    return key;
}

// Pages 8 and 9 break the rule of page - 1: page 8 is panel 8 and page 9 is panel 7, while page 7
// is panel 6 and page 10 is panel 9. Pages 1 to 10 so still have a panel each, with none shared.
int frmMain::PanelOfPage(int page) {
    switch (page) {
        case 8:
            return 8;
        case 9:
            return 7;
        default:
            return page - 1;
    }
}

frmMain::frmMain(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName("frmMain");
    setFixedSize(kWidth, kHeight);
    // The background: a soft vertical shade of our own, drawn by Qt.
    setStyleSheet(
        "QWidget#frmMain { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
        "stop:0 #dfe9f5, stop:1 #9fb8d6); }");

    tab = new QTabWidget(this);
    tab->setObjectName("tab");
    tab->setGeometry(0, 0, kWidth, kHeight);
    tab->tabBar()->hide();
    tab->setDocumentMode(true);
    tab->setStyleSheet(
        "QTabWidget::pane { border: 0; } QTabWidget > QWidget { background: "
        "transparent; }");
    controls_.emplace("tab", tab);
    // Pages are added in rising order, which is what lets ShowPage use page - 1 as the tab index.
    // The panels must be there before the builders below fetch them.
    for (int page = 1; page <= kPages; ++page) {
        NewPage(page);
    }

    park_ = new QWidget(this);
    park_->setObjectName("ControlPark");
    park_->setGeometry(-10000, -10000, 1, 1);
    park_->hide();
    parkHandle_ = window::RegisterWidget(park_);

    BuildPage1();
    BuildPage2();
    BuildPage3();
    BuildPage4();
    BuildPage5();
    BuildPage6();
    BuildSummary7();
    BuildSummary8();
    BuildSummary9();
    BuildAbout();
    ShowPage(1);
}

// The widgets created here are deleted through their Qt parents in the base class destructor, so
// after the form's own members are gone.
frmMain::~frmMain() = default;

QWidget* frmMain::NewPage(int page) {
    // Made without a parent: addTab puts it into the tab widget, which then owns it.
    auto* panel = new QWidget;
    const int index = PanelOfPage(page);
    panel->setObjectName(Q(ControlKey("SSActiveTabPanel", index)));
    panel->setAutoFillBackground(false);
    tab->addTab(panel, QString::number(page));
    // Page 9 sits at tab index 8 but is stored and named as panel 7.
    SSActiveTabPanel.Set(index, panel);
    controls_.emplace(ControlKey("SSActiveTabPanel", index), panel);
    return panel;
}

// Enters a control under its key, both as object name and in controls_. The key must be unique in
// the form, since Control looks up by it alone. The control comes with its parent already set,
// which owns it; the pointer is returned for the caller to place and keep.
template <class T>
T* frmMain::Add(T* control, std::string_view name, int index) {
    const std::string key = ControlKey(name, index);
    control->setObjectName(Q(key));
    controls_.emplace(key, control);
    return control;
}

QLabel* frmMain::AddLabel(QWidget* page, std::string_view name, std::string_view caption,
                          QRect place, int index) {
    auto* label = Add(new QLabel(Q(caption), page), name, index);
    label->setGeometry(place);
    label->setWordWrap(true);
    return label;
}

QPushButton* frmMain::AddButton(QWidget* page, std::string_view name, std::string_view caption,
                                QRect place, int index) {
    auto* button = Add(new QPushButton(Q(caption), page), name, index);
    button->setGeometry(place);
    return button;
}

// Password mode masks just the display: text() still gives what was typed, so the page checks can
// read the box.
QLineEdit* frmMain::AddBox(QWidget* page, std::string_view name, QRect place, bool password,
                           int index) {
    auto* box = Add(new QLineEdit(page), name, index);
    box->setGeometry(place);
    if (password) {
        box->setEchoMode(QLineEdit::Password);
    }
    return box;
}

// Each set of options gets a widget of its own because Qt makes radio buttons with the same parent
// exclude each other; put straight on the page, choosing a key format would undo the choice of
// connection mode.
QWidget* frmMain::AddGroup(QWidget* page, std::string_view name, QRect place) {
    auto* group = Add(new QWidget(page), name);
    group->setGeometry(place);
    return group;
}

QRadioButton* frmMain::AddOption(QWidget* group, std::string_view name, QRect place, int index) {
    auto* option = Add(new QRadioButton(group), name, index);
    option->setGeometry(place);
    return option;
}

// The order of the items fixes their indexes, and Qt selects index 0 when the first item goes into
// an empty list.
QComboBox* frmMain::AddList(QWidget* page, std::string_view name,
                            std::initializer_list<const char*> items, QRect place, int index) {
    auto* list = Add(new QComboBox(page), name, index);
    list->setGeometry(place);
    for (const char* item : items) {
        list->addItem(QString::fromUtf8(item));
    }
    return list;
}

// Each number is the button's index in its own array, and -1 leaves the button out. Indexes run
// per kind of button: page 2 has CmdBack(1), CmdNext(1) and CmdExit(1), but page 7 has CmdBack(6)
// with CmdRestart(0). Restart takes Next's place, so a page gets one or the other. A button has to
// be Set before its tooltip line can reach it.
void frmMain::AddPageButtons(QWidget* page, int back, int next, int exit, int restart) {
    if (back >= 0) {
        CmdBack.Set(back, AddButton(page, "CmdBack", "< Back", kBackPlace, back));
        CmdBack(back).setToolTip("Back to the page before");
    }
    if (next >= 0) {
        CmdNext.Set(next, AddButton(page, "CmdNext", "Next >", kNextPlace, next));
        CmdNext(next).setToolTip("Check this page and go on");
    }
    if (restart >= 0) {
        CmdRestart.Set(restart, AddButton(page, "CmdRestart", "Restart", kNextPlace, restart));
        CmdRestart(restart).setToolTip("Write the settings to the camera and restart it");
    }
    if (exit >= 0) {
        CmdExit.Set(exit, AddButton(page, "CmdExit", "Exit", kExitPlace, exit));
        CmdExit(exit).setToolTip("Leave the wizard without changing the camera");
    }
}

void frmMain::BuildPage1() {
    QWidget* page = &SSActiveTabPanel(PanelOfPage(1));
    // The list brings its own widget, so it is moved onto the page and registered by hand rather
    // than through Add.
    QWidget* list = ListViewSearch.Widget();
    list->setParent(page);
    list->setObjectName("ListViewSearch");
    list->setGeometry(20, 50, 600, 360);
    controls_.emplace("ListViewSearch", list);
    ListViewSearch.SetColumnHeader(0, "MAC Address");
    ListViewSearch.SetColumnHeader(1, "IP Address");
    ListViewSearch.SetColumnHeader(3, "Device Name");
    // The four columns take 170 + 140 + 40 + 220 = 570 of the list's 600 pixels; the third column
    // gets no header text here.
    ListViewSearch.SetColumnWidth(0, 170);
    ListViewSearch.SetColumnWidth(1, 140);
    ListViewSearch.SetColumnWidth(2, 40);
    ListViewSearch.SetColumnWidth(3, 220);

    // A disabled button used as a banner over the middle of the list. It has to be made after the
    // list is put on the page, since Qt stacks later siblings on top.
    CmdDisPlay = AddButton(page, "CmdDisPlay", kSearchBannerCaption, {170, 200, 300, 40});
    CmdDisPlay->setEnabled(false);
    CmdDisPlay->setToolTip("The search for cameras is running");
    CmdDisPlay->hide();

    CmdSearch = AddButton(page, "CmdSearch", "Search", {20, 432, 80, 30});
    CmdSearch->setToolTip("Search the network for cameras again");
    CmdLink = AddButton(page, "CmdLink", "Web page", {110, 432, 80, 30});
    CmdLink->setToolTip("Open the chosen camera's web page in the browser");
    CmdAbout = AddButton(page, "CmdAbout", "About", {200, 432, 80, 30});
    CmdAbout->setToolTip("About this program");
    CmdWizard = AddButton(page, "CmdWizard", "Next >", kNextPlace);
    CmdWizard->setToolTip("Set up the chosen camera");
    AddPageButtons(page, -1, -1, 0, -1);

    camWeb = Add(new QWidget(page), "camWeb");
    camWeb->setGeometry(600, 10, 1, 1);
    camWebHandle_ = window::RegisterWidget(camWeb);
}

void frmMain::BuildPage2() {
    QWidget* page = &SSActiveTabPanel(PanelOfPage(2));
    AddLabel(page, "LabPwdComment",
             "Type the camera's administrator ID and password. You may give the camera a new "
             "administrator ID or password below.",
             {30, 20, 580, 44});
    AddLabel(page, "LabPwdComment1", "", {30, 66, 580, 24});
    // Qt's Tab key order follows the order of creation by default, so moving a box in this
    // sequence also moves it for keyboard users.
    AddLabel(page, "LabPwdID", "Administrator ID:", Caption(0, 100));
    txtAdminID = AddBox(page, "txtAdminID", Value(0, 100));
    AddLabel(page, "LabPwdPwd", "Password:", Caption(1, 100));
    txtAdminPWD = AddBox(page, "txtAdminPWD", Value(1, 100), true);

    ChkUserName = Add(new QCheckBox(page), "ChkUserName");
    ChkUserName->setGeometry(kCaptionLeft - 24, 190, 20, kRowHeight);
    AddLabel(page, "LabPwdChgID", "Change the administrator ID", {kCaptionLeft, 190, 400, 24});
    AddLabel(page, "LabPwdNewID", "New ID:", Caption(0, 222));
    txtNewAdminID = AddBox(page, "txtNewAdminID", Value(0, 222));
    AddLabel(page, "LabPwdCofmID", "Confirm the new ID:", Caption(1, 222));
    txtComfirmNewAdminID = AddBox(page, "txtComfirmNewAdminID", Value(1, 222));

    ChkPassword = Add(new QCheckBox(page), "ChkPassword");
    ChkPassword->setGeometry(kCaptionLeft - 24, 300, 20, kRowHeight);
    AddLabel(page, "LabPwdChgPwd", "Change the password", {kCaptionLeft, 300, 400, 24});
    AddLabel(page, "LabPwdNewPwd", "New password:", Caption(0, 332));
    txtNewPWD = AddBox(page, "txtNewPWD", Value(0, 332), true);
    AddLabel(page, "LabPwdCofmPwd", "Confirm the new password:", Caption(1, 332));
    txtComfirmNewPWD = AddBox(page, "txtComfirmNewPWD", Value(1, 332), true);

    // The same look and state as SetNewValueBoxesOpen gives a closed pair, in step with the two
    // boxes that start unchecked.
    for (QLineEdit* box : {txtNewAdminID, txtComfirmNewAdminID, txtNewPWD, txtComfirmNewPWD}) {
        box->setEnabled(false);
        Grey(box);
    }
    AddPageButtons(page, 1, 1, 1, -1);
}

void frmMain::BuildPage3() {
    QWidget* page = &SSActiveTabPanel(PanelOfPage(3));
    AddLabel(page, "LabSetIP", "Give the camera an address in your network.", kTitlePlace);
    AddLabel(page, "LabIP", "IP address:", Caption(0));
    txtIPAddress = AddBox(page, "txtIPAddress", Value(0));
    AddLabel(page, "LabSubMask", "Subnet mask:", Caption(1));
    txtSubnetMask = AddBox(page, "txtSubnetMask", Value(1));
    AddLabel(page, "LabGateway", "Default gateway:", Caption(2));
    txtDefaultGateway = AddBox(page, "txtDefaultGateway", Value(2));
    AddLabel(page, "LabPriDNS", "Primary DNS:", Caption(3))->hide();
    txtPriDNS = AddBox(page, "txtPriDNS", Value(3));
    AddLabel(page, "LabSecDNS", "Secondary DNS:", Caption(4))->hide();
    txtSecDNS = AddBox(page, "txtSecDNS", Value(4));
    for (QLineEdit* box : {txtIPAddress, txtSubnetMask, txtDefaultGateway}) {
        box->setMaxLength(15);
    }
    for (QLineEdit* box : {txtPriDNS, txtSecDNS}) {
        box->setMaxLength(15);
        box->hide();
    }
    AddPageButtons(page, 2, 2, 2, -1);
}

// An option group of one row: the first choice at the left with its
// caption, the second in the middle with its caption.
constexpr QRect kFirstOption{0, 0, 20, kRowHeight};
constexpr QRect kFirstCaption{24, 0, 110, kRowHeight};
constexpr QRect kSecondOption{136, 0, 20, kRowHeight};
constexpr QRect kSecondCaption{160, 0, 90, kRowHeight};
// The places inside a row are relative to the group widget: the second caption ends at 160 + 90 =
// 250, the full kValueWidth, and a child reaching further would be cut off.
constexpr QRect OptionRow(int row, int top = 70, int step = 34) {
    return {kValueLeft, top + row * step, kValueWidth, kRowHeight};
}

void frmMain::BuildPage4() {
    QWidget* page = &SSActiveTabPanel(PanelOfPage(4));
    AddLabel(page, "LabWireless", "Wireless settings", kTitlePlace);

    AddLabel(page, "LabConMode", "Connection mode:", Caption(0));
    QWidget* mode = AddGroup(page, "fraConnectionMode", OptionRow(0));
    optConnectionMode.Set(0, AddOption(mode, "optConnectionMode", kFirstOption, 0));
    AddLabel(mode, "LabInfra", "Infrastructure", kFirstCaption);
    optConnectionMode.Set(1, AddOption(mode, "optConnectionMode", kSecondOption, 1));
    AddLabel(mode, "LabAdh", "Ad hoc", kSecondCaption);
    optConnectionMode(0).setChecked(true);

    AddLabel(page, "LabWSSID", "Network name (SSID):", Caption(1));
    txtWlanESSID.Set(0, AddBox(page, "txtWlanESSID", Value(1), false, 0));
    AddLabel(page, "LabWChannel", "Channel:", Caption(2));
    // The channels start at 1 here, so the index is the channel less one: channel 6 is index 5.
    CboChannel.Set(
        0, AddList(page, "CboChannel", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
                   {kValueLeft, 138, 80, 24}, 0));

    AddLabel(page, "LabOldWepKey", "WEP key", Caption(3));
    txtWlanWEPKey = AddBox(page, "txtWlanWEPKey", Value(3), true);
    txtWlanWEPKey->setEnabled(false);
    Grey(txtWlanWEPKey);
    CheckEWK = Add(new QCheckBox(page), "CheckEWK");
    CheckEWK->setGeometry(kCaptionLeft, 206, 20, kRowHeight);
    AddLabel(page, "LabChangeWep", "Change the WEP key", {kCaptionLeft + 24, 206, 300, 24});
    AddLabel(page, "LabNewWep", "New key:", Caption(5));
    txtNewWlanWEPKey = AddBox(page, "txtNewWlanWEPKey", Value(5), true);
    AddLabel(page, "LabReCWep", "Confirm the key:", Caption(6));
    txtWlanWEPKeyConfirm = AddBox(page, "txtWlanWEPKeyConfirm", Value(6), true);
    for (QLineEdit* box : {txtNewWlanWEPKey, txtWlanWEPKeyConfirm}) {
        box->setEnabled(false);
        Grey(box);
    }

    QWidget* bits = AddGroup(page, "fraWLanEncryption", OptionRow(7));
    optWLanEncryption.Set(0, AddOption(bits, "optWLanEncryption", kFirstOption, 0));
    AddLabel(bits, "lbl64", "64 bit", kFirstCaption);
    optWLanEncryption.Set(1, AddOption(bits, "optWLanEncryption", kSecondOption, 1));
    AddLabel(bits, "lbl128", "128 bit", kSecondCaption);
    optWLanEncryption(0).setChecked(true);

    QWidget* format = AddGroup(page, "fraWEPKeyFormat", OptionRow(8));
    optWEPKeyFormat.Set(0, AddOption(format, "optWEPKeyFormat", kFirstOption, 0));
    AddLabel(format, "LabASC", "ASCII", kFirstCaption);
    optWEPKeyFormat.Set(1, AddOption(format, "optWEPKeyFormat", kSecondOption, 1));
    AddLabel(format, "LabHEX", "HEX", kSecondCaption);
    optWEPKeyFormat(0).setChecked(true);
    // Disabled after the first choice was checked; a disabled option keeps its check, so both
    // groups still have a value to read.
    for (int i = 0; i <= 1; ++i) {
        optWLanEncryption(i).setEnabled(false);
        optWEPKeyFormat(i).setEnabled(false);
    }
    AddPageButtons(page, 3, 3, 3, -1);
}

void frmMain::BuildPage5() {
    QWidget* page = &SSActiveTabPanel(PanelOfPage(5));
    AddLabel(page, "Lab6WInterFace", "Wireless interface", kTitlePlace);

    AddLabel(page, "Lab6Wireless", "Wireless:", Caption(0));
    QWidget* onOff = AddGroup(page, "fraWLanSet", OptionRow(0));
    optWLanSetE = AddOption(onOff, "optWLanSetE", kFirstOption);
    AddLabel(onOff, "Lab6Enable", "Enable", kFirstCaption);
    optWLanSetD = AddOption(onOff, "optWLanSetD", kSecondOption);
    AddLabel(onOff, "Lab6Disable", "Disable", kSecondCaption);
    optWLanSetE->setChecked(true);

    AddLabel(page, "Lab6ConMode", "Connection mode:", Caption(1));
    SSFrameConnectionMode = AddGroup(page, "SSFrameConnectionMode", OptionRow(1));
    optConnectionModeI = AddOption(SSFrameConnectionMode, "optConnectionModeI", kFirstOption);
    AddLabel(SSFrameConnectionMode, "Lab6Infra", "Infrastructure", kFirstCaption);
    optConnectionModeA = AddOption(SSFrameConnectionMode, "optConnectionModeA", kSecondOption);
    AddLabel(SSFrameConnectionMode, "Lab6Adh", "Ad hoc", kSecondCaption);
    optConnectionModeI->setChecked(true);

    AddLabel(page, "Lab6WSSID", "Network name (SSID):", Caption(2));
    txtWlanESSID.Set(1, AddBox(page, "txtWlanESSID", Value(2), false, 1));
    AddLabel(page, "Lab6WChannel", "Channel:", Caption(3));
    // Unlike page 4's list this one has Auto in front, so the index is the channel number itself
    // and 0 is Auto.
    CboChannel.Set(1, AddList(page, "CboChannel",
                              {"Auto", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"},
                              {kValueLeft, 172, 80, 24}, 1));
    AddLabel(page, "Lab6SecMode", "Security mode:", Caption(4));
    // The items stand in the order of the SecurityMode codes in CameraSettings: 0 none, 1 WEP, 2
    // pre-shared key.
    ComSecurityMode =
        AddList(page, "ComSecurityMode", {"None", "WEP", "WPA_PSK"}, {kValueLeft, 206, 160, 24});

    AddLabel(page, "Lab6AUTH", "Authentication:", Caption(5));
    // The frame must be at least 94 high to show the three choices, as the third starts at 70 and
    // is 24 high. Qt cuts children off at the frame's edge, so a lower height hides Both.
    SSFrameAUTH =
        AddGroup(page, "SSFrameAUTH", {kValueLeft, 240, kValueWidth, kAuthFrameThreeChoicesHeight});
    optAUTHO = AddOption(SSFrameAUTH, "optAUTHO", {0, 2, 20, kRowHeight});
    AddLabel(SSFrameAUTH, "LabOpen", "Open", {24, 2, 200, kRowHeight});
    optAUTHS = AddOption(SSFrameAUTH, "optAUTHS", {0, 34, 20, kRowHeight});
    AddLabel(SSFrameAUTH, "LabShared", "Shared", {24, 34, 200, kRowHeight});
    optAUTHB = AddOption(SSFrameAUTH, "optAUTHB", {0, 70, 20, kRowHeight});
    labAuthBoth = AddLabel(SSFrameAUTH, "labAuthBoth", "Both", {24, 70, 200, kRowHeight});
    optAUTHO->setChecked(true);
    AddPageButtons(page, 4, 4, 4, -1);
}

void frmMain::BuildPage6() {
    QWidget* page = &SSActiveTabPanel(PanelOfPage(6));
    AddLabel(page, "Lab6WInterFace2", "Wireless security", kTitlePlace);
    AddLabel(page, "Lab6Encryption", "Encryption:", Caption(0));
    ComEncryptionMode = AddList(page, "ComEncryptionMode", {"None", "64 bit", "128 bit", "TKIP"},
                                {kValueLeft, 70, 160, 24});
    AddLabel(page, "Lab6Format", "Key format:", Caption(1));
    ComKeyFormat = AddList(page, "ComKeyFormat", {"HEX", "ASCII"}, {kValueLeft, 104, 160, 24});
    AddLabel(page, "Lab6DeKey", "Default key:", Caption(2));
    // The list counts from 0, the key boxes below from 1: Key_3 is index 2 but
    // txtWirelessWepKey(3).
    ComDefaultKey = AddList(page, "ComDefaultKey", {"Key_1", "Key_2", "Key_3", "Key_4"},
                            {kValueLeft, 138, 160, 24});
    constexpr std::array<std::string_view, 5> keyCaptions = {"Lab6Key1", "Lab6Key2", "Lab6Key3",
                                                             "Lab6Key4", "LabPSKey"};
    // Index 5 is the pre-shared key, in the row after the four WEP keys. Box n goes on row 2 + n,
    // below the three lists: key 1 at 172, the pre-shared key at 308.
    for (int key = 1; key <= 5; ++key) {
        const auto k = static_cast<std::size_t>(key - 1);
        const std::string caption =
            key == 5 ? "Pre-shared key:" : "Key " + std::to_string(key) + ":";
        AddLabel(page, keyCaptions[k], caption, Caption(2 + key));
        txtWirelessWepKey.Set(key, AddBox(page, "txtWirelessWepKey", Value(2 + key), true, key));
    }
    AddPageButtons(page, 5, 5, 5, -1);
}

// Adds a caption and, beside it, an empty value label to be filled later. With an empty value name
// just the caption is made and null is returned.
QLabel* frmMain::AddSummaryRow(QWidget* page, SummaryPlace place, int row,
                               std::string_view captionName, std::string_view caption,
                               std::string_view valueName, int valueIndex) {
    AddLabel(page, captionName, caption, Caption(row, place.top, place.step));
    if (valueName.empty()) {
        return nullptr;
    }
    return AddLabel(page, valueName, "", Value(row, place.top, place.step), valueIndex);
}

// Adds the rows the three summary pages share: the account and addresses on rows 0 to 3, with the
// page's own index 0, 1 or 2. The values are plain labels that show what they are given, so the
// password has to be masked by whoever fills LblPassword. dnsRow comes after the page's visible
// rows, so the hidden DNS rows leave no gap.
void frmMain::AddAccountRows(QWidget* page, int index, SummaryPlace place,
                             const std::array<std::string_view, 6>& captions, int dnsRow) {
    LblID.Set(index,
              AddSummaryRow(page, place, 0, captions[0], "Administrator ID:", "LblID", index));
    LblPassword.Set(index,
                    AddSummaryRow(page, place, 1, captions[1], "Password:", "LblPassword", index));
    LblIP.Set(index, AddSummaryRow(page, place, 2, captions[2], "IP address:", "LblIP", index));
    LblSubnet.Set(index,
                  AddSummaryRow(page, place, 3, captions[3], "Subnet mask:", "LblSubnet", index));
    // The DNS rows are never shown.
    LblDNS1.Set(index,
                AddSummaryRow(page, place, dnsRow, captions[4], "Primary DNS:", "LblDNS1", index));
    LblDNS2.Set(index, AddSummaryRow(page, place, dnsRow + 1, captions[5],
                                     "Secondary DNS:", "LblDNS2", index));
    for (std::string_view hidden : {captions[4], captions[5]}) {
        // The rows just added have registered these captions, so Control finds them; for an
        // unknown name it would give null.
        Control(hidden)->hide();
    }
    LblDNS1(index).hide();
    LblDNS2(index).hide();
}

void frmMain::BuildSummary7() {
    QWidget* page = &SSActiveTabPanel(PanelOfPage(7));
    AddAccountRows(page, 0, {70, 34},
                   {"LabLID", "LabLPWD", "LabLIP", "LabLMask", "LabLPDNS", "LabLSDNS"}, 4);
    AddLabel(page, "LabLComm", kRestartRemark, {30, 360, 580, 44});
    AddPageButtons(page, 6, -1, -1, 0);
}

void frmMain::BuildSummary8() {
    QWidget* page = &SSActiveTabPanel(PanelOfPage(8));
    constexpr SummaryPlace place{40, 32};
    AddAccountRows(page, 1, place,
                   {"LabWID", "LabWPWD", "LabWIP", "LabWMask", "LabWPDNS", "LabWSDNS"}, 7);
    LblESSID.Set(0,
                 AddSummaryRow(page, place, 4, "LabWESSID", "Network name (SSID):", "LblESSID", 0));
    LblChannel.Set(0, AddSummaryRow(page, place, 5, "LabWChnel", "Channel:", "LblChannel", 0));
    LblWebKey.Set(0, AddSummaryRow(page, place, 6, "LabWKey", "WEP key:", "LblWebKey", 0));
    AddLabel(page, "LabWComm", kRestartRemark, {30, 370, 580, 44});
    AddPageButtons(page, 7, -1, -1, 1);
}

void frmMain::BuildSummary9() {
    QWidget* page = &SSActiveTabPanel(PanelOfPage(9));
    // Fourteen rows need this tighter step: the last one ends at 16 + 13 * 26 + 24 = 378, just
    // above the remark at 380.
    constexpr SummaryPlace place{16, 26};
    AddAccountRows(page, 2, place,
                   {"Lab6ID", "Lab6PWD", "Lab6IP", "Lab6Mask", "Lab6PDNS", "Lab6SDNS"}, 12);
    LblWLanSet = AddSummaryRow(page, place, 4, "Lab6WStatus", "Wireless:", "LblWLanSet");
    LblESSID.Set(1,
                 AddSummaryRow(page, place, 5, "Lab6SSID", "Network name (SSID):", "LblESSID", 1));
    LblChannel.Set(1, AddSummaryRow(page, place, 6, "Lab6Chnel", "Channel:", "LblChannel", 1));
    constexpr std::array<std::string_view, 5> keyCaptions = {"Lab6Wkey1", "Lab6WKey2", "Lab6WKey3",
                                                             "Lab6WKey4", "Lab6WPSKey"};
    for (int key = 1; key <= 5; ++key) {
        const auto k = static_cast<std::size_t>(key - 1);
        const std::string caption =
            key == 5 ? "Pre-shared key:" : "Key " + std::to_string(key) + ":";
        // The keys take LblWebKey 1 to 5, since 0 belongs to page 8; their rows run from 7 to 11,
        // straight before the DNS rows at 12.
        LblWebKey.Set(
            key, AddSummaryRow(page, place, 6 + key, keyCaptions[k], caption, "LblWebKey", key));
    }
    AddLabel(page, "Lab6Comm", kRestartRemark, {30, 380, 580, 44});
    AddPageButtons(page, 8, -1, -1, 2);
}

void frmMain::BuildAbout() {
    QWidget* page = &SSActiveTabPanel(PanelOfPage(10));
    LabDev = AddLabel(page, "LabDev", "Calderin, the camera set-up wizard", {60, 140, 520, 30});
    LabVer = AddLabel(page, "LabVer", "Version", {60, 190, 150, 24});
    Label1 = AddLabel(page, "Label1", kVersionText, {220, 190, 150, 24});
    // The page stands outside the chain of Back and Next, so its one button has no index and takes
    // the place Exit has elsewhere.
    cmdOK = AddButton(page, "cmdOK", "OK", kExitPlace);
    cmdOK->setToolTip("Back to the camera list");
}

// Numbers outside 1 to kPages are ignored, and the page shown stays.
void frmMain::ShowPage(int page) {
    if (page >= 1 && page <= kPages) {
        tab->setCurrentIndex(page - 1);
    }
}

int frmMain::ShownPage() const {
    return tab->currentIndex() + 1;
}

// Gives null for a name or index that is not registered. Controls in arrays need their index, as
// in Control("txtWlanESSID", 1); the bare name does not find them.
QWidget* frmMain::Control(std::string_view name, int index) const {
    const auto found = controls_.find(ControlKey(name, index));
    return found == controls_.end() ? nullptr : found->second.data();
}

// WindowActivate comes each time the window becomes active, not just the first time, so OnActivate
// has to bear repeated calls. The event still goes on to QWidget.
bool frmMain::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && OnActivate) {
        OnActivate();
    }
    return QWidget::event(event);
}

void frmMain::closeEvent(QCloseEvent* event) {
    // A true answer from OnQueryUnload keeps the window open. OnUnload runs just for a close that
    // goes ahead, and with no OnQueryUnload set the close is accepted.
    if (OnQueryUnload && OnQueryUnload()) {
        event->ignore();
        return;
    }
    event->accept();
    if (OnUnload) {
        OnUnload();
    }
}

}  // namespace pv::wizard
