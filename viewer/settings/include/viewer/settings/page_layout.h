// Where the settings panel's controls stand: the page tree on the left, the
// pages beside it, Open, Save As and Apply below them; and the controls of
// the motion, motion action, mail, proxy, storage and schedule pages in
// rows that do not overlap. The schedule page's date and weekday boxes lie
// on the two pages of its mode tabs, so that the chosen mode shows its own.
#pragma once

#include <QRect>

#include <span>
#include <string_view>

namespace pv::viewer {

class frmMain;

// The panel's size is the main window's panel (650 x 490).
inline constexpr QRect kSettingTreePlace{5, 5, 170, 446};
inline constexpr QRect kSettingPagesPlace{180, 5, 465, 446};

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
