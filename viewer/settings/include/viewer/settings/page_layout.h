// Where the settings panel's controls stand: the page tree on the left, the
// pages beside it, Open, Save As and Apply below them (the panel's places
// are main_geometry's); the camera list page (its list with the delete
// button in one frame, the search and address tabs in the other); the Tools
// page (its firmware frame holding the file and the buttons of an upgrade);
// and the controls of the motion, motion action, mail, proxy, storage and
// schedule pages in rows that do not overlap. The schedule page's date and
// weekday boxes lie on the two pages of its mode tabs, so that the chosen
// mode shows its own.
#pragma once

#include <QRect>

#include <span>
#include <string_view>

namespace pv::viewer {

class frmMain;

struct SettingControlPlace {
    std::string_view name;
    int index;    // control array index, -1 for none
    QRect place;  // in its parent: the panel, a page, or a mode tab's page
    // 0: on the panel or its page; 1 or 2: on that page of tabAddSchedule.
    int modeTab = 0;
};

std::span<const SettingControlPlace> SettingControlPlaces();
// The place of a control in its parent; an empty rectangle for a control
// without one.
QRect PlaceOfSettingControl(std::string_view name, int index = -1);

// Puts the settings panel's controls in their places (once, when the
// settings are built).
void LayOutSettingPages(frmMain& form);

}  // namespace pv::viewer
