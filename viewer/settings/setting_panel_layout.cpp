/*
 * Arranges controls that already exist on the main window into the settings area, at fixed pixel
 * positions. LayOutSettingPanel places the tree, the page tabs and the button row, then fills the
 * camera list page and the Tools page. Place moves a control under a new parent, so the
 * coordinates passed to it count from that parent's corner and not from the window's.
 */
#include "viewer/settings/setting_panel_layout.h"

#include <QGroupBox>
#include <QTreeWidget>

#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

namespace {

// Puts a control of the window into `parent` at `place`.
void Place(frmMain& form, const char* name, int index, QWidget& parent, QRect place) {
    QWidget& control = form.ControlAs<QWidget>(name, index);
    control.setParent(&parent);
    // Has to follow setParent, which moves the control to the top left corner of its new parent.
    control.setGeometry(place);
    // Qt hides a widget when its parent changes, so without this call the control would stay
    // invisible.
    control.show();
}

void LayOutCameraListPage(frmMain& form) {
    auto& list = form.ControlAs<QGroupBox>("frameCameraList");
    auto& add = form.ControlAs<QGroupBox>("frameAddCamera");
    const int width = main_geometry::kSettingPages.width() - 20;
    list.setGeometry(5, 5, width, 200);
    Place(form, "ListViewCamera", -1, list, QRect(10, 22, width - 20, 136));
    // Ends at width - 10, flush with the right edge of the list above it.
    Place(form, "cmdDeleteCamera", -1, list, QRect(width - 130, 164, 120, 28));

    add.setGeometry(5, 212, width, 220);
    auto& tabs = form.ControlAs<KeyedTabs>("tabAddCamera");
    Place(form, "tabAddCamera", -1, add, QRect(10, 22, width - 20, 190));
    // Both tab pages must exist by now, because widget() returns null for an index without a page.
    QWidget& search = *tabs.widget(0);
    const int inner = width - 40;
    Place(form, "ListViewSearch", -1, search, QRect(5, 5, inner, 110));
    // Three buttons and two gaps of 10 share the inner width. With inner = 500 each is 160 wide,
    // they start at 5, 175 and 345, and the last ends at 505.
    const int button = (inner - 20) / 3;
    Place(form, "cmdSearch", -1, search, QRect(5, 122, button, 28));
    // This name is used with two indexes: 0 sits on the search tab, 1 on the address tab.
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
    // The page is reached through the frame, so the frame must already be a child of the Tools
    // page.
    QWidget& page = *frame.parentWidget();
    Place(form, "cboToolSetting", -1, page, QRect(10, 10, 300, 24));
    Place(form, "cmdReset", -1, page, QRect(10, 44, 145, 28));
    Place(form, "cmdFactoryReset", -1, page, QRect(165, 44, 145, 28));
    // Sized before the label is placed, since the label takes its width from the frame.
    frame.setGeometry(10, 84, main_geometry::kSettingPages.width() - 30, 110);
    Place(form, "lblUpdate", -1, frame, QRect(10, 24, frame.width() - 20, 24));
    Place(form, "cmdBrowse", -1, frame, QRect(10, 60, 145, 28));
    Place(form, "cmdUpdate", -1, frame, QRect(165, 60, 145, 28));
}

}  // namespace

void LayOutSettingPanel(frmMain& form) {
    using main_geometry::kSettingButtonsTop;
    using main_geometry::kSettingPages;
    form.treSetting().setGeometry(main_geometry::kSettingTree);
    form.tab().setGeometry(kSettingPages);
    const int button = 120;
    form.ControlAs<QWidget>("cmdOpen").setGeometry(kSettingPages.left(), kSettingButtonsTop, button,
                                                   28);
    form.ControlAs<QWidget>("cmdSaveAs")
        .setGeometry(kSettingPages.left() + button + 10, kSettingButtonsTop, button, 28);
    // QRect::right() is left + width - 1, hence the + 1. For left 200 and width 500 the button
    // starts at 580 and ends flush with the pages.
    form.ControlAs<QWidget>("cmdApply")
        .setGeometry(kSettingPages.right() + 1 - button, kSettingButtonsTop, button, 28);
    LayOutCameraListPage(form);
    LayOutToolsPage(form);
}

}  // namespace pv::viewer
