/*
 * Gives the controls of the settings window their places, and for some of them their parents too.
 * Most pages come from one table of rectangles, which LayOutSettingPages walks; the camera list
 * and tools pages are built in code, because their sizes follow the page width and their controls
 * move into frames or tabs. The same table answers queries about a single control's place.
 * Rectangles count from the control's parent, so a control has to be in its final parent for its
 * numbers to fit.
 */
#include "viewer/settings/page_layout.h"

#include <QGroupBox>
#include <QTreeWidget>

#include <array>

#include "viewer/core/forms/frm_main.h"
#include "viewer/core/forms/keyed_tabs.h"

namespace pv::viewer {

namespace {

// Columns of a page: a label, then its box; rows 30 pixels apart.
constexpr int kRow = 30;
constexpr QRect kPages = main_geometry::kSettingPages;
constexpr int kButtonsTop = main_geometry::kSettingButtonsTop;
// Save As starts 10 pixels after Open, at left + 130.
constexpr int kButton = 120;

// A row gives the name, the index in a control array (-1 for a single control), the rectangle and,
// where needed, the 1-based mode tab. Controls inside a frame are still measured from the page:
// fraMotionOption starts at y 34 and chkAlarm within it at 54. QRect::right() is the last pixel
// inside, hence the + 1 for Apply: pages from 0 to 459 put it at 340, ending exactly at the edge.
// Rows built with kRow step down by 30, so the seventh mail row is at 25 + 180 = 205.
constexpr auto kPlaces = std::to_array<SettingControlPlace>({
    // The panel: Open and Save As below the pages at the left, Apply at the
    // right.
    {"cmdOpen", -1, {kPages.left(), kButtonsTop, kButton, 28}},
    {"cmdSaveAs", -1, {kPages.left() + kButton + 10, kButtonsTop, kButton, 28}},
    {"cmdApply", -1, {kPages.right() + 1 - kButton, kButtonsTop, kButton, 28}},

    // Motion setting: the still picture with its region buttons and the
    // sensitivity to the right, the region list below.
    {"cboMotionSetting", -1, {5, 5, 300, 24}},
    {"fraRegion", -1, {5, 34, 451, 404}},
    {"cboDetectRegion", -1, {15, 54, 200, 24}},
    {"picMotion", -1, {15, 84, 320, 240}},
    {"cmdAddRegion", -1, {343, 84, 105, 26}},
    {"cmdDeleteRegion", -1, {343, 116, 105, 26}},
    {"cmdClearAllRegion", -1, {343, 148, 105, 26}},
    {"fraSensitivityLevel", -1, {343, 184, 105, 96}},
    {"lblSenLow", -1, {351, 204, 44, 20}},
    {"lblSenHigh", -1, {397, 204, 44, 20}},
    {"sldSensitivity", -1, {351, 232, 90, 24}},
    {"ListViewMotionRegion", -1, {15, 330, 433, 100}},

    // Motion actions.
    {"cboMotionFunction", -1, {5, 5, 300, 24}},
    {"fraMotionOption", -1, {5, 34, 451, 340}},
    {"chkAlarm", -1, {15, 54, 420, 24}},
    {"chkEMail", -1, {15, 54 + kRow, 420, 24}},
    {"chkPlayMusic", -1, {15, 54 + 2 * kRow, 420, 24}},
    {"fraInvokeOutputTrigger", 0, {25, 142, 421, 76}},
    {"lblMusicFile", -1, {35, 154, 300, 24}},
    {"cmdBrowseMusic", -1, {340, 154, 96, 24}},
    {"lblMusicIntervalTime", -1, {35, 186, 160, 24}},
    {"cboMusicInterval", -1, {200, 186, 60, 24}},
    {"lblMusicSec", -1, {265, 186, 80, 24}},
    {"chkInvokeOutputTrigger1", -1, {15, 226, 420, 24}},
    {"fraInvokeOutputTrigger", 1, {25, 252, 421, 40}},
    {"lblTriggerOnTime", 1, {35, 260, 160, 24}},
    {"cboTriggerOnTime", 1, {200, 260, 100, 24}},
    {"lblTriggerOnTimeUnit", 1, {305, 260, 80, 24}},
    {"chkInvokeOutputTrigger2", -1, {15, 300, 420, 24}},
    {"fraInvokeOutputTrigger", 2, {25, 326, 421, 40}},
    {"lblTriggerOnTime", 2, {35, 334, 160, 24}},
    {"cboTriggerOnTime", 2, {200, 334, 100, 24}},
    {"lblTriggerOnTimeUnit", 2, {305, 334, 80, 24}},

    // Mail: a label and its box per row.
    {"Frame2", -1, {5, 5, 451, 250}},
    {"lblMailServer", -1, {15, 25, 140, 24}},
    {"txtMailServer", -1, {160, 25, 285, 24}},
    {"lblMailFrom", -1, {15, 25 + kRow, 140, 24}},
    {"txtMailFrom", -1, {160, 25 + kRow, 285, 24}},
    {"lblMailTo", -1, {15, 25 + 2 * kRow, 140, 24}},
    {"txtMailTo", -1, {160, 25 + 2 * kRow, 285, 24}},
    {"lblSubject", -1, {15, 25 + 3 * kRow, 140, 24}},
    {"txtMailSubject", -1, {160, 25 + 3 * kRow, 285, 24}},
    {"lblUserName", -1, {15, 25 + 4 * kRow, 140, 24}},
    {"txtUserName", -1, {160, 25 + 4 * kRow, 285, 24}},
    {"lblPassword", -1, {15, 25 + 5 * kRow, 140, 24}},
    {"txtPassword", -1, {160, 25 + 5 * kRow, 285, 24}},
    {"lblIntervalTime", -1, {15, 25 + 6 * kRow, 140, 24}},
    {"txtIntervalTime", -1, {160, 25 + 6 * kRow, 70, 24}},
    {"lblSecond", -1, {235, 25 + 6 * kRow, 80, 24}},

    // Proxy.
    {"chkProxyServer", -1, {5, 5, 440, 24}},
    {"lblProxyServerAddress", -1, {25, 40, 140, 24}},
    {"txtProxyServer", -1, {170, 40, 275, 24}},
    {"lblProxyServerPort", -1, {25, 40 + kRow, 140, 24}},
    {"txtProxyServerPort", -1, {170, 40 + kRow, 80, 24}},
    {"chkBypassProxyServer", -1, {25, 40 + 2 * kRow, 420, 24}},

    // Recording and storage: the folder list with its buttons, then the
    // reserve, the split and the recycling in their frames.
    {"fraStorageList", -1, {5, 5, 451, 196}},
    {"ListViewStorage", -1, {15, 25, 431, 130}},
    {"cmdAddPath", -1, {15, 163, 100, 28}},
    {"cmdModifyPath", -1, {120, 163, 100, 28}},
    {"cmdDeletePath", -1, {225, 163, 100, 28}},
    {"fraReserveSpace", -1, {5, 206, 222, 60}},
    {"cboReserveSpace", -1, {15, 228, 202, 24}},
    {"fraSplitRecFile", -1, {234, 206, 222, 60}},
    {"cboSplitFileMode", -1, {244, 228, 202, 24}},
    {"cboSplitFileValue", -1, {244, 228, 202, 24}},
    {"fraRecycle", -1, {5, 271, 451, 60}},
    {"chkRecycle", -1, {15, 293, 180, 24}},
    {"lblRecycle", -1, {200, 293, 100, 24}},
    {"cboRecycleSpaceValue", -1, {305, 293, 141, 24}},
    {"fraLogStorage", -1, {5, 336, 451, 70}},
    {"chkKeepFile", -1, {15, 356, 431, 24}},
    {"chkRestoreRecordStatus", -1, {15, 356 + 24, 431, 24}},

    // Schedule: the camera, its entries, then the new entry with its mode
    // tabs; the dated boxes on the first tab, the weekday boxes on the
    // second.
    {"cboScheduleSetting", -1, {5, 5, 300, 24}},
    {"fraSchedule", -1, {5, 34, 451, 170}},
    {"ListViewSchedule", -1, {15, 54, 431, 140}},
    {"fraAddScedule", -1, {5, 209, 451, 229}},
    {"tabAddSchedule", -1, {15, 229, 431, 160}},
    {"lblDateModeStart", -1, {10, 12, 80, 24}, 1},
    {"DTStart", -1, {95, 12, 130, 24}, 1},
    {"DateTimeStart", -1, {230, 12, 100, 24}, 1},
    {"lblDateModeStop", -1, {10, 12 + kRow, 80, 24}, 1},
    {"DTStop", -1, {95, 12 + kRow, 130, 24}, 1},
    {"DateTimeStop", -1, {230, 12 + kRow, 100, 24}, 1},
    {"lblWeekStart", -1, {10, 12, 80, 24}, 2},
    {"TimeStart", -1, {95, 12, 100, 24}, 2},
    {"lblWeekStop", -1, {10, 12 + kRow, 80, 24}, 2},
    {"TimeStop", -1, {95, 12 + kRow, 100, 24}, 2},
    {"chkWeekDay", 1, {10, 12 + 2 * kRow, 58, 24}, 2},
    {"chkWeekDay", 2, {68, 12 + 2 * kRow, 58, 24}, 2},
    {"chkWeekDay", 3, {126, 12 + 2 * kRow, 58, 24}, 2},
    {"chkWeekDay", 4, {184, 12 + 2 * kRow, 58, 24}, 2},
    {"chkWeekDay", 5, {242, 12 + 2 * kRow, 58, 24}, 2},
    {"chkWeekDay", 6, {300, 12 + 2 * kRow, 58, 24}, 2},
    {"chkWeekDay", 7, {358, 12 + 2 * kRow, 58, 24}, 2},
    {"cmdAddSchedule", -1, {15, 397, 100, 28}},
    {"cmdDelSchedule", -1, {120, 397, 100, 28}},
});

// Puts a control of the window into `parent` at `place`.
void Place(frmMain& form, const char* name, int index, QWidget& parent, QRect place) {
    QWidget& control = form.ControlAs<QWidget>(name, index);
    // Qt hides a widget when its parent changes, which is why show() follows. The geometry comes
    // after the move because it is measured from the new parent.
    control.setParent(&parent);
    control.setGeometry(place);
    control.show();
}

void LayOutCameraListPage(frmMain& form) {
    auto& list = form.ControlAs<QGroupBox>("frameCameraList");
    auto& add = form.ControlAs<QGroupBox>("frameAddCamera");
    // Leaves a margin beside both frames. The widths below derive from this one value, so a wider
    // settings area stretches the lists and the tabs with it.
    const int width = main_geometry::kSettingPages.width() - 20;
    list.setGeometry(5, 5, width, 200);
    Place(form, "ListViewCamera", -1, list, QRect(10, 22, width - 20, 136));
    // 120 wide from width - 130, so its right edge lines up with the list above, 10 pixels inside
    // the frame.
    Place(form, "cmdDeleteCamera", -1, list, QRect(width - 130, 164, 120, 28));

    add.setGeometry(5, 212, width, 220);
    auto& tabs = form.ControlAs<KeyedTabs>("tabAddCamera");
    Place(form, "tabAddCamera", -1, add, QRect(10, 22, width - 20, 190));
    // The tabs must already hold two pages, the search page first and the address page second,
    // since both are used directly.
    QWidget& search = *tabs.widget(0);
    const int inner = width - 40;
    Place(form, "ListViewSearch", -1, search, QRect(5, 5, inner, 110));
    // Three buttons and two gaps of 10 fill the inner width. With an inner width of 410 each
    // button is 130 wide, and they start at 5, 145 and 285, ending at 415 like the list. The
    // division can leave one or two pixels free at the right.
    const int button = (inner - 20) / 3;
    Place(form, "cmdSearch", -1, search, QRect(5, 122, button, 28));
    // Index 0 of cmdAddCamera goes on the search page, while index 1 below goes on the address
    // page.
    Place(form, "cmdAddCamera", 0, search, QRect(15 + button, 122, button, 28));
    Place(form, "cmdChangeIP", -1, search, QRect(25 + 2 * button, 122, button, 28));
    QWidget& address = *tabs.widget(1);
    Place(form, "lblIPAddress", -1, address, QRect(10, 14, 110, 24));
    Place(form, "txtIPAddress", -1, address, QRect(125, 14, 200, 24));
    Place(form, "lblPort", -1, address, QRect(10, 48, 110, 24));
    Place(form, "txtPort", -1, address, QRect(125, 48, 80, 24));
    Place(form, "cmdAddCamera", 1, address, QRect(125, 86, 120, 28));
}

// The Tools page: the camera choice, the two resets, and the firmware frame
// holding what an upgrade needs, so that hiding the frame hides them too.
void LayOutToolsPage(frmMain& form) {
    auto& frame = form.ControlAs<QGroupBox>("fraUpdateFW");
    // The page is found through the frame, so the frame must already be on it when this runs.
    QWidget& page = *frame.parentWidget();
    Place(form, "cboToolSetting", -1, page, QRect(10, 10, 300, 24));
    Place(form, "cmdReset", -1, page, QRect(10, 44, 145, 28));
    Place(form, "cmdFactoryReset", -1, page, QRect(165, 44, 145, 28));
    // Sized before its contents, because the label below takes its width from the frame. Pages 460
    // wide give a frame of 430 and a label of 410.
    frame.setGeometry(10, 84, main_geometry::kSettingPages.width() - 30, 110);
    Place(form, "lblUpdate", -1, frame, QRect(10, 24, frame.width() - 20, 24));
    Place(form, "cmdBrowse", -1, frame, QRect(10, 60, 145, 28));
    Place(form, "cmdUpdate", -1, frame, QRect(165, 60, 145, 28));
}

}  // namespace

std::span<const SettingControlPlace> SettingControlPlaces() {
    // The table is constant and lives as long as the program, so callers may keep the span.
    return kPlaces;
}

QRect PlaceOfSettingControl(std::string_view name, int index) {
    for (const SettingControlPlace& place : kPlaces) {
        // Name and index must both match, as cboTriggerOnTime has one row for index 1 and another
        // for index 2.
        if (place.name == name && place.index == index) {
            return place.place;
        }
    }
    // A control that has no row gives a null rectangle, which callers can test with isNull(). This
    // includes the controls placed in code on the camera list and tools pages.
    return {};
}

void LayOutSettingPages(frmMain& form) {
    form.treSetting().setGeometry(main_geometry::kSettingTree);
    // The tab area uses the same rectangle from which the table derives the panel buttons, so the
    // two move together.
    form.tab().setGeometry(kPages);
    LayOutCameraListPage(form);
    LayOutToolsPage(form);
    // Null if the control is missing or is of another type; the schedule boxes then keep the
    // parent they have.
    auto* modes = dynamic_cast<KeyedTabs*>(form.Control("tabAddSchedule"));
    for (const SettingControlPlace& place : kPlaces) {
        QWidget* control = form.Control(place.name, place.index);
        // A row without a control in the window is passed over, so the rest of the table is still
        // laid out.
        if (control == nullptr) {
            continue;
        }
        // Mode tabs count from 1 and widgets from 0. A row naming a tab that does not exist keeps
        // its parent but still gets its geometry.
        if (place.modeTab != 0 && modes != nullptr && place.modeTab <= modes->count()) {
            control->setParent(modes->widget(place.modeTab - 1));
            // Needed because the change of parent hid the control. Rows that stay with their
            // parent are not shown here, so a control hidden elsewhere stays hidden.
            control->show();
        }
        // Set after any change of parent, so that the numbers count from the mode tab and not from
        // the page.
        control->setGeometry(place.place);
        // A frame lies under the controls it encloses, whichever was made
        // first, so that it never takes their clicks.
        if (qobject_cast<QGroupBox*>(control) != nullptr) {
            control->lower();
        }
    }
}

}  // namespace pv::viewer
