// The design of the wizard's main window, passive: a borderless 640 x 480
// window whose tab control (headers hidden) holds the ten pages, each
// page's controls named as the wizard's logic names them (objectName is that
// name, "name(index)" for a member of a control array), the designed
// captions, tool tips and lists, and the places of the hosted controls. It
// holds no logic: the page flow connects the buttons and sets the handlers
// of the window's own events.
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <initializer_list>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/ui/list_panel.h"
#include "platform/window/qt_host.h"
#include "platform/window/window.h"
#include "wizard/pages/control_array.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace pv::wizard {

// The places and sizes of the window's design, in pixels.
namespace wizard_geometry {
inline constexpr int kWidth = 640;
inline constexpr int kHeight = 480;
inline constexpr int kPages = 10;
// The top edge that moves the web families' image control out of sight.
inline constexpr int kOutOfSightTop = -1000;
}  // namespace wizard_geometry

// The fixed caption of the search banner and of the About page's version.
inline constexpr std::string_view kSearchBannerCaption = "Searching, please wait  ...";
inline constexpr std::string_view kVersionText = "1.0.0";
// The light grey of a disabled new-value box.
inline constexpr unsigned kDisabledBoxColour = 0xC0C0C0;
// Opens (enabled, the window's background) or closes (grey, disabled,
// emptied) a pair of new-value boxes: a new value and its confirmation.
void SetNewValueBoxesOpen(QLineEdit& value, QLineEdit& confirmation, bool open);
// The heights of the authentication frame of page 5: two choices (Open,
// Shared) or all three.
inline constexpr int kAuthFrameTwoChoicesHeight = 67;
inline constexpr int kAuthFrameThreeChoicesHeight = 100;

// "name", or "name(index)" for a member of a control array.
std::string ControlKey(std::string_view name, int index = -1);

class frmMain : public QWidget {
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;
    frmMain(const frmMain&) = delete;
    frmMain& operator=(const frmMain&) = delete;

    // --- the tab control: tab n (1 to 10) holds the panel of page n
    QTabWidget* tab = nullptr;
    // Panels 0 to 9: page n lies on panel n - 1, except page 8 on panel 8
    // and page 9 on panel 7.
    ControlArray<QWidget, 0, 9> SSActiveTabPanel{"SSActiveTabPanel"};
    static int PanelOfPage(int page);
    // Shows page 1 to 10 (selects its tab); another number does nothing.
    void ShowPage(int page);
    // The page whose tab is selected (1 to 10).
    int ShownPage() const;

    // --- page 1: the camera list and the search
    ui::ListPanel ListViewSearch;
    QPushButton* CmdDisPlay = nullptr;  // the search banner, shown while a search runs
    QPushButton* CmdWizard = nullptr;
    QPushButton* CmdSearch = nullptr;
    QPushButton* CmdLink = nullptr;
    QPushButton* CmdAbout = nullptr;
    // Where the web families' image control camWeb sits on page 1.
    QWidget* camWeb = nullptr;

    // --- page 2: the administrator account
    QLineEdit* txtAdminID = nullptr;
    QLineEdit* txtAdminPWD = nullptr;
    QCheckBox* ChkUserName = nullptr;
    QLineEdit* txtNewAdminID = nullptr;
    QLineEdit* txtComfirmNewAdminID = nullptr;
    QCheckBox* ChkPassword = nullptr;
    QLineEdit* txtNewPWD = nullptr;
    QLineEdit* txtComfirmNewPWD = nullptr;

    // --- page 3: the network settings (the DNS boxes hidden)
    QLineEdit* txtIPAddress = nullptr;
    QLineEdit* txtSubnetMask = nullptr;
    QLineEdit* txtDefaultGateway = nullptr;
    QLineEdit* txtPriDNS = nullptr;
    QLineEdit* txtSecDNS = nullptr;

    // --- pages 4 to 6: the wireless pages. Each group of option buttons
    // lies in its own container, so the groups choose independently.
    // The network name boxes: 0 on page 4, 1 on page 5.
    ControlArray<QLineEdit, 0, 1> txtWlanESSID{"txtWlanESSID"};
    // The channel lists: 0 on page 4 (1 to 11), 1 on page 5 ("Auto", 1 to 11).
    ControlArray<QComboBox, 0, 1> CboChannel{"CboChannel"};

    // page 4: the older wireless page
    ControlArray<QRadioButton, 0, 1> optConnectionMode{"optConnectionMode"};  // Infra, Adhoc
    QLineEdit* txtWlanWEPKey = nullptr;  // the present key: disabled, grey
    QCheckBox* CheckEWK = nullptr;       // change the key
    QLineEdit* txtNewWlanWEPKey = nullptr;
    QLineEdit* txtWlanWEPKeyConfirm = nullptr;
    ControlArray<QRadioButton, 0, 1> optWLanEncryption{"optWLanEncryption"};  // 64, 128 bits
    ControlArray<QRadioButton, 0, 1> optWEPKeyFormat{"optWEPKeyFormat"};      // ASCII, HEX

    // page 5: the newer wireless page
    QRadioButton* optWLanSetE = nullptr;  // wireless on
    QRadioButton* optWLanSetD = nullptr;  // wireless off
    QWidget* SSFrameConnectionMode = nullptr;
    QRadioButton* optConnectionModeI = nullptr;  // Infrastructure
    QRadioButton* optConnectionModeA = nullptr;  // Adhoc
    QComboBox* ComSecurityMode = nullptr;
    // The authentication frame: Open, Shared and the third choice stacked,
    // the frame's height showing two or three of them.
    QWidget* SSFrameAUTH = nullptr;
    QRadioButton* optAUTHO = nullptr;
    QRadioButton* optAUTHS = nullptr;
    QRadioButton* optAUTHB = nullptr;
    QLabel* labAuthBoth = nullptr;

    // page 6: the keys page
    QComboBox* ComEncryptionMode = nullptr;
    QComboBox* ComKeyFormat = nullptr;
    QComboBox* ComDefaultKey = nullptr;
    // WEP keys 1 to 4 and the pre-shared key 5.
    ControlArray<QLineEdit, 1, 5> txtWirelessWepKey{"txtWirelessWepKey"};

    // --- pages 7 to 9: the summaries' value labels; index 0 on page 7,
    // 1 on page 8, 2 on page 9
    ControlArray<QLabel, 0, 2> LblID{"LblID"};
    ControlArray<QLabel, 0, 2> LblPassword{"LblPassword"};
    ControlArray<QLabel, 0, 2> LblIP{"LblIP"};
    ControlArray<QLabel, 0, 2> LblSubnet{"LblSubnet"};
    ControlArray<QLabel, 0, 2> LblDNS1{"LblDNS1"};  // hidden
    ControlArray<QLabel, 0, 2> LblDNS2{"LblDNS2"};  // hidden
    ControlArray<QLabel, 0, 1> LblESSID{"LblESSID"};
    ControlArray<QLabel, 0, 1> LblChannel{"LblChannel"};
    ControlArray<QLabel, 0, 5> LblWebKey{"LblWebKey"};  // 0 on page 8, 1 to 5 on page 9
    QLabel* LblWLanSet = nullptr;

    // --- page 10: About
    QLabel* Label1 = nullptr;  // the version text
    QLabel* LabVer = nullptr;
    QLabel* LabDev = nullptr;
    QPushButton* cmdOK = nullptr;

    // --- the button arrays, one Click handler each
    ControlArray<QPushButton, 1, 5> CmdNext{"CmdNext"};
    ControlArray<QPushButton, 1, 8> CmdBack{"CmdBack"};
    ControlArray<QPushButton, 0, 5> CmdExit{"CmdExit"};
    ControlArray<QPushButton, 0, 2> CmdRestart{"CmdRestart"};

    // A control by name (and index in its array), labels included; null
    // when there is none.
    QWidget* Control(std::string_view name, int index = -1) const;
    template <class T>
    T& ControlAs(std::string_view name, int index = -1) const {
        T* control = dynamic_cast<T*>(Control(name, index));
        if (control == nullptr) {
            throw std::out_of_range("the wizard window has no control " + ControlKey(name, index));
        }
        return *control;
    }
    // Every named control, by key ("name" or "name(index)"); a control
    // deleted since reads as null.
    const std::map<std::string, QPointer<QWidget>>& Controls() const { return controls_; }

    // Where the invisible controls (cam, ZelViewer1) live: a hidden widget.
    window::Handle ControlPark() const { return parkHandle_; }
    // The handle of camWeb's place, for the control's window.
    window::Handle CamWebSite() const { return camWebHandle_; }

    // --- the window's own events, handled by the page flow
    std::function<void()> OnActivate;
    // Returns true to refuse the close (the window stays).
    std::function<bool()> OnQueryUnload;
    std::function<void()> OnUnload;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* NewPage(int page);
    template <class T>
    T* Add(T* control, std::string_view name, int index = -1);
    QLabel* AddLabel(QWidget* page, std::string_view name, std::string_view caption, QRect place,
                     int index = -1);
    QPushButton* AddButton(QWidget* page, std::string_view name, std::string_view caption,
                           QRect place, int index = -1);
    QLineEdit* AddBox(QWidget* page, std::string_view name, QRect place, bool password = false,
                      int index = -1);
    // A container of option buttons: the buttons in it choose among
    // themselves only.
    QWidget* AddGroup(QWidget* page, std::string_view name, QRect place);
    QRadioButton* AddOption(QWidget* group, std::string_view name, QRect place, int index = -1);
    QComboBox* AddList(QWidget* page, std::string_view name,
                       std::initializer_list<const char*> items, QRect place, int index = -1);
    void AddPageButtons(QWidget* page, int back, int next, int exit, int restart);
    // Where a summary's rows start and how far apart they are.
    struct SummaryPlace {
        int top;
        int step;
    };
    // A summary row: its caption label and, when valueName is given, the
    // value label it returns.
    QLabel* AddSummaryRow(QWidget* page, SummaryPlace place, int row, std::string_view captionName,
                          std::string_view caption, std::string_view valueName = {},
                          int valueIndex = -1);
    // The rows every summary has: the account and the addresses (rows 0 to
    // 3), and the hidden DNS rows at dnsRow and dnsRow + 1; captions names
    // their caption labels in that order.
    void AddAccountRows(QWidget* page, int index, SummaryPlace place,
                        const std::array<std::string_view, 6>& captions, int dnsRow);
    void BuildPage1();
    void BuildPage2();
    void BuildPage3();
    void BuildPage4();
    void BuildPage5();
    void BuildPage6();
    void BuildSummary7();
    void BuildSummary8();
    void BuildSummary9();
    void BuildAbout();

    std::map<std::string, QPointer<QWidget>> controls_;
    QWidget* park_ = nullptr;
    window::Handle parkHandle_ = 0;
    window::Handle camWebHandle_ = 0;
};

}  // namespace pv::wizard
