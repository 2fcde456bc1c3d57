// The controls of the settings pages, as data: each control's name (with its
// index in a control array), its kind and the page it lies on. The main
// window builds them once; the loaders, the fonts and the captions find them
// by name.
#pragma once

#include <QWidget>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pv::viewer {

enum class ControlType {
    Label,
    Button,
    Frame,
    Check,
    Combo,
    TextBox,
    ListView,
    Tabs,
    Slider,
    Picture,
    DatePicker,
    TimePicker,
    Browser,
};

// Where a control lies: settings page 1 to 14 (on `tab`), or one of the
// main window's panels.
enum PagePlace : int {
    kSettingPanel = 0,  // the "Setting" panel of tabMain, beside the tree
    kWebPanel = -1,     // the "Web" panel of tabMain
};

struct DesignedControl {
    std::string_view name;
    int index;  // member of a control array; -1 for a single control
    ControlType type;
    int page;  // 1 to 14, or a PagePlace
};

const std::vector<DesignedControl>& SettingsControls();

// A control's key in the window's table: "name" or "name(index)".
std::string ControlKey(std::string_view name, int index = -1);

// Makes a widget of the type with its objectName, parented to `page`.
QWidget* MakeDesignedControl(const DesignedControl& control, QWidget* page);

}  // namespace pv::viewer
