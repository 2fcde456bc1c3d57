/*
 * Describes the controls of the settings pages as a table and builds the Qt widget for a table
 * row. A caller walks SettingsControls, picks the parent widget that belongs to the row's page,
 * and passes both to MakeDesignedControl. The new widget gets its object name from ControlKey, so
 * a control can be told apart by name and index later. Position, size, captions and combo items
 * are not set here; the language loader adds the texts afterwards under the same names.
 */
#include "viewer/core/forms/settings_design.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimeEdit>
#include <QTreeWidget>

#include "viewer/core/forms/keyed_tabs.h"

namespace pv::viewer {

// Each row holds the control's name, its index, its type and the page it sits on. The index is -1
// for a single control; numbered sets start where their users expect it, such as cmdAddCamera at 0
// and chkWeekDay and lvLogList at 1. The page is a number up to 14 or one of the two panel
// constants, and no row uses page 2. Names and indexes must match those of the language loader's
// caption rows, including spellings such as fraAddScedule, and the type must be one that the
// loader's setter for that row accepts.
const std::vector<DesignedControl>& SettingsControls() {
    // Built on the first call and kept until the program ends, so callers may hold on to the
    // reference and to the rows.
    static const std::vector<DesignedControl> controls = {
        {"treSetting", -1, ControlType::ListView, kSettingPanel},
        {"cmdOpen", -1, ControlType::Button, kSettingPanel},
        {"cmdSaveAs", -1, ControlType::Button, kSettingPanel},
        {"cmdApply", -1, ControlType::Button, kSettingPanel},
        {"WebBrowser1", -1, ControlType::Browser, kWebPanel},
        {"cboWeb", -1, ControlType::Combo, kWebPanel},
        {"cmdReload", -1, ControlType::Button, kWebPanel},
        {"cmdBackSetting", -1, ControlType::Button, kWebPanel},
        {"frameCameraList", -1, ControlType::Frame, 1},
        {"frameAddCamera", -1, ControlType::Frame, 1},
        {"ListViewCamera", -1, ControlType::ListView, 1},
        {"ListViewSearch", -1, ControlType::ListView, 1},
        {"tabAddCamera", -1, ControlType::Tabs, 1},
        {"cmdDeleteCamera", -1, ControlType::Button, 1},
        {"cmdSearch", -1, ControlType::Button, 1},
        {"cmdChangeIP", -1, ControlType::Button, 1},
        {"cmdAddCamera", 0, ControlType::Button, 1},
        {"cmdAddCamera", 1, ControlType::Button, 1},
        {"lblIPAddress", -1, ControlType::Label, 1},
        {"lblPort", -1, ControlType::Label, 1},
        {"txtIPAddress", -1, ControlType::TextBox, 1},
        {"txtPort", -1, ControlType::TextBox, 1},
        {"cboMotionSetting", -1, ControlType::Combo, 3},
        {"cboDetectRegion", -1, ControlType::Combo, 3},
        {"fraRegion", -1, ControlType::Frame, 3},
        {"fraSensitivityLevel", -1, ControlType::Frame, 3},
        {"ListViewMotionRegion", -1, ControlType::ListView, 3},
        {"cmdAddRegion", -1, ControlType::Button, 3},
        {"cmdDeleteRegion", -1, ControlType::Button, 3},
        {"cmdClearAllRegion", -1, ControlType::Button, 3},
        {"lblSenLow", -1, ControlType::Label, 3},
        {"lblSenHigh", -1, ControlType::Label, 3},
        {"sldSensitivity", -1, ControlType::Slider, 3},
        {"picMotion", -1, ControlType::Picture, 3},
        {"cboMotionFunction", -1, ControlType::Combo, 4},
        {"cboMusicInterval", -1, ControlType::Combo, 4},
        {"cboTriggerOnTime", 1, ControlType::Combo, 4},
        {"cboTriggerOnTime", 2, ControlType::Combo, 4},
        {"fraMotionOption", -1, ControlType::Frame, 4},
        {"fraInvokeOutputTrigger", 0, ControlType::Frame, 4},
        {"fraInvokeOutputTrigger", 1, ControlType::Frame, 4},
        {"fraInvokeOutputTrigger", 2, ControlType::Frame, 4},
        {"chkAlarm", -1, ControlType::Check, 4},
        {"chkEMail", -1, ControlType::Check, 4},
        {"chkPlayMusic", -1, ControlType::Check, 4},
        {"chkInvokeOutputTrigger1", -1, ControlType::Check, 4},
        {"chkInvokeOutputTrigger2", -1, ControlType::Check, 4},
        {"lblMusicFile", -1, ControlType::Label, 4},
        {"lblMusicIntervalTime", -1, ControlType::Label, 4},
        {"lblMusicSec", -1, ControlType::Label, 4},
        {"lblTriggerOnTime", 1, ControlType::Label, 4},
        {"lblTriggerOnTime", 2, ControlType::Label, 4},
        {"lblTriggerOnTimeUnit", 1, ControlType::Label, 4},
        {"lblTriggerOnTimeUnit", 2, ControlType::Label, 4},
        {"cmdBrowseMusic", -1, ControlType::Button, 4},
        {"cboToolSetting", -1, ControlType::Combo, 5},
        {"cmdReset", -1, ControlType::Button, 5},
        {"cmdFactoryReset", -1, ControlType::Button, 5},
        {"cmdUpdate", -1, ControlType::Button, 5},
        {"cmdBrowse", -1, ControlType::Button, 5},
        {"fraUpdateFW", -1, ControlType::Frame, 5},
        {"lblUpdate", -1, ControlType::Label, 5},
        {"Frame2", -1, ControlType::Frame, 6},
        {"lblMailServer", -1, ControlType::Label, 6},
        {"lblMailFrom", -1, ControlType::Label, 6},
        {"lblMailTo", -1, ControlType::Label, 6},
        {"lblSubject", -1, ControlType::Label, 6},
        {"lblUserName", -1, ControlType::Label, 6},
        {"lblPassword", -1, ControlType::Label, 6},
        {"lblIntervalTime", -1, ControlType::Label, 6},
        {"lblSecond", -1, ControlType::Label, 6},
        {"txtMailServer", -1, ControlType::TextBox, 6},
        {"txtMailFrom", -1, ControlType::TextBox, 6},
        {"txtMailTo", -1, ControlType::TextBox, 6},
        {"txtMailSubject", -1, ControlType::TextBox, 6},
        {"txtUserName", -1, ControlType::TextBox, 6},
        {"txtPassword", -1, ControlType::TextBox, 6},
        {"txtIntervalTime", -1, ControlType::TextBox, 6},
        {"lblProxyServerAddress", -1, ControlType::Label, 7},
        {"lblProxyServerPort", -1, ControlType::Label, 7},
        {"chkProxyServer", -1, ControlType::Check, 7},
        {"chkBypassProxyServer", -1, ControlType::Check, 7},
        {"txtProxyServer", -1, ControlType::TextBox, 7},
        {"txtProxyServerPort", -1, ControlType::TextBox, 7},
        {"fraStorageList", -1, ControlType::Frame, 8},
        {"fraReserveSpace", -1, ControlType::Frame, 8},
        {"fraLogStorage", -1, ControlType::Frame, 8},
        {"fraSplitRecFile", -1, ControlType::Frame, 8},
        {"fraRecycle", -1, ControlType::Frame, 8},
        {"ListViewStorage", -1, ControlType::ListView, 8},
        {"cmdAddPath", -1, ControlType::Button, 8},
        {"cmdDeletePath", -1, ControlType::Button, 8},
        {"cmdModifyPath", -1, ControlType::Button, 8},
        {"cboReserveSpace", -1, ControlType::Combo, 8},
        {"cboSplitFileMode", -1, ControlType::Combo, 8},
        {"cboSplitFileValue", -1, ControlType::Combo, 8},
        {"cboRecycleSpaceValue", -1, ControlType::Combo, 8},
        {"lblRecycle", -1, ControlType::Label, 8},
        {"chkRecycle", -1, ControlType::Check, 8},
        {"chkKeepFile", -1, ControlType::Check, 8},
        {"chkRestoreRecordStatus", -1, ControlType::Check, 8},
        {"cboScheduleSetting", -1, ControlType::Combo, 9},
        {"fraSchedule", -1, ControlType::Frame, 9},
        {"fraAddScedule", -1, ControlType::Frame, 9},
        {"ListViewSchedule", -1, ControlType::ListView, 9},
        {"tabAddSchedule", -1, ControlType::Tabs, 9},
        {"lblDateModeStart", -1, ControlType::Label, 9},
        {"lblDateModeStop", -1, ControlType::Label, 9},
        {"lblWeekStart", -1, ControlType::Label, 9},
        {"lblWeekStop", -1, ControlType::Label, 9},
        {"DTStart", -1, ControlType::DatePicker, 9},
        {"DTStop", -1, ControlType::DatePicker, 9},
        {"DateTimeStart", -1, ControlType::TimePicker, 9},
        {"DateTimeStop", -1, ControlType::TimePicker, 9},
        {"TimeStart", -1, ControlType::TimePicker, 9},
        {"TimeStop", -1, ControlType::TimePicker, 9},
        {"cmdAddSchedule", -1, ControlType::Button, 9},
        {"cmdDelSchedule", -1, ControlType::Button, 9},
        {"chkWeekDay", 1, ControlType::Check, 9},
        {"chkWeekDay", 2, ControlType::Check, 9},
        {"chkWeekDay", 3, ControlType::Check, 9},
        {"chkWeekDay", 4, ControlType::Check, 9},
        {"chkWeekDay", 5, ControlType::Check, 9},
        {"chkWeekDay", 6, ControlType::Check, 9},
        {"chkWeekDay", 7, ControlType::Check, 9},
        {"fraScanDelay", -1, ControlType::Frame, 10},
        {"cboScanDelay", -1, ControlType::Combo, 10},
        {"lblsec", -1, ControlType::Label, 10},
        {"lblTitle", -1, ControlType::Label, 11},
        {"lblVersion", -1, ControlType::Label, 11},
        {"lblDescription", -1, ControlType::Label, 11},
        {"picIcon", -1, ControlType::Picture, 11},
        {"cboPT", -1, ControlType::Combo, 12},
        {"fraPT", -1, ControlType::Frame, 12},
        {"lvPTPoint", -1, ControlType::ListView, 12},
        {"lblCoordinatesX", -1, ControlType::Label, 12},
        {"lblCoordinatesY", -1, ControlType::Label, 12},
        {"lblPTDelayTime", -1, ControlType::Label, 12},
        {"cmdWritePoint", -1, ControlType::Button, 12},
        {"txtCoordinatesX", -1, ControlType::TextBox, 12},
        {"txtCoordinatesY", -1, ControlType::TextBox, 12},
        {"txtPTDelayTime", -1, ControlType::TextBox, 12},
        {"cboLogList", -1, ControlType::Combo, 13},
        {"lvLogList", 1, ControlType::ListView, 13},
        {"lvLogList", 2, ControlType::ListView, 13},
        {"lvLogList", 3, ControlType::ListView, 13},
        {"lvLogList", 4, ControlType::ListView, 13},
        {"lvLogList", 5, ControlType::ListView, 13},
        {"lvLogList", 6, ControlType::ListView, 13},
        {"lvLogList", 7, ControlType::ListView, 13},
        {"lvLogList", 8, ControlType::ListView, 13},
        {"lvLogList", 9, ControlType::ListView, 13},
        {"lvLogList", 10, ControlType::ListView, 13},
        {"lvLogList", 11, ControlType::ListView, 13},
        {"lvLogList", 12, ControlType::ListView, 13},
        {"lvLogList", 13, ControlType::ListView, 13},
        {"lvLogList", 14, ControlType::ListView, 13},
        {"lvLogList", 15, ControlType::ListView, 13},
        {"lvLogList", 16, ControlType::ListView, 13},
        {"fraAdmin", -1, ControlType::Frame, 14},
        {"lblAdminID", -1, ControlType::Label, 14},
        {"lblAdminPassword", -1, ControlType::Label, 14},
        {"txtAdminID", -1, ControlType::TextBox, 14},
        {"txtAdminPassword", -1, ControlType::TextBox, 14},
        {"chkCheckPassword", -1, ControlType::Check, 14},
    };
    return controls;
}

// Joins name and index into one text: "cmdAddCamera" with 0 gives "cmdAddCamera(0)", while
// "cmdOpen" with -1 stays "cmdOpen".
std::string ControlKey(std::string_view name, int index) {
    std::string key(name);
    // 0 is a real index, so only negative values mean that there is none. Testing for more than 0
    // would drop the number from cmdAddCamera(0) and fraInvokeOutputTrigger(0).
    if (index >= 0) {
        key += "(" + std::to_string(index) + ")";
    }
    return key;
}

// The page becomes the Qt parent and deletes the widget with itself, so the caller must not delete
// it separately while the page still owns it; with a null page the caller owns it. As usual in Qt,
// a child added to a page that is already visible stays hidden until it is shown.
QWidget* MakeDesignedControl(const DesignedControl& control, QWidget* page) {
    // Each ControlType needs a case that assigns this pointer, since the naming step after the
    // switch uses it without a test. A new type therefore has to be added here as well.
    QWidget* widget = nullptr;
    switch (control.type) {
        case ControlType::Label:
            widget = new QLabel(page);
            break;
        case ControlType::Button:
            widget = new QPushButton(page);
            break;
        case ControlType::Frame:
            // A group box has a title, which is what the language loader sets as the caption of a
            // Frame. The other controls of a page are not children of the frame but of the page
            // itself, so hiding a frame does not hide them.
            widget = new QGroupBox(page);
            break;
        case ControlType::Check:
            // A check box is a QAbstractButton like the push button, so captions reach it in the
            // same way.
            widget = new QCheckBox(page);
            break;
        case ControlType::Combo:
            // Starts empty; the fixed items of cboDetectRegion and cboTriggerOnTime are appended
            // by the language loader.
            widget = new QComboBox(page);
            break;
        case ControlType::TextBox:
            widget = new QLineEdit(page);
            break;
        case ControlType::ListView:
            // Lists are tree widgets, which the loader's column setter relies on. treSetting is
            // entered as a ListView too and can hold nested rows, since the widget is a real tree.
            widget = new QTreeWidget(page);
            break;
        case ControlType::Tabs: {
            // tabAddCamera and tabAddSchedule are the rows of this type. Both need exactly two
            // pages, and these must exist before the language texts are loaded, because SetCaption
            // ignores a tab number that is not there.
            auto* tabs = new KeyedTabs(page);
            // The page widgets are made without a parent; adding them to the tabs hands them over
            // to the tab widget. The keys "1" and "2" match the tab numbers, so SelectedKey
            // returns "2" while the second tab is current.
            tabs->AddPage(new QWidget, "1");
            tabs->AddPage(new QWidget, "2");
            widget = tabs;
            break;
        }
        case ControlType::Slider:
            // Nothing here sets a range, so Qt's default of 0 to 99 holds until a caller changes
            // it.
            widget = new QSlider(Qt::Horizontal, page);
            break;
        case ControlType::Picture:
        case ControlType::Browser:
            // Picture and browser areas are both plain labels. WebBrowser1 is thus a QLabel at
            // this point, and code that casts it to another widget type gets null.
            widget = new QLabel(page);
            break;
        case ControlType::DatePicker:
            // Edits the date alone; the time of day has its own control.
            widget = new QDateEdit(page);
            break;
        case ControlType::TimePicker:
            // DateTimeStart and DateTimeStop are of this type in spite of their names. They hold
            // only a time, and the dates are in DTStart and DTStop.
            widget = new QTimeEdit(page);
            break;
    }
    // The object name is the key with the index, so the 16 log lists stay distinct: the last is
    // "lvLogList(16)". It also appears in the language loader's exception texts when a control has
    // no caption or is no list.
    widget->setObjectName(QString::fromStdString(ControlKey(control.name, control.index)));
    return widget;
}

}  // namespace pv::viewer
