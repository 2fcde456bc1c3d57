// Our layout format for the pop-up menus (*.atb), read without any windowing
// code. An INI text file with one section per tool, named by the tool's ID:
//
//   [ID_POWERMENU]
//   Type=Menu                     Button (default), Check or Menu
//   Items=ID_EXIT, -, ID_MINIMIZE tools of a menu in order; "-" a separator
//
//   [ID_EXIT]
//   Caption=Exit                  shown text (the language file may replace it)
//   Enabled=1                     1 (default) or 0
//   State=0                       check tools: 1 checked, 0 not (default)
//
// A menu may hold another menu, which then opens as its sub-menu; one menu
// may sit in several menus, but never inside itself. IDs are unique without
// regard to letter case. Unknown keys are warnings; everything else that is
// wrong makes the whole file fail with a message naming section and key.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pv::ui {

enum class ToolKind { Button, Check, Menu };

struct ToolDef {
    std::string id;
    ToolKind kind = ToolKind::Button;
    std::string caption;
    bool enabled = true;
    int state = 0;
    std::vector<std::string> items;  // menus: tool IDs, "-" for a separator
};

struct ToolLayout {
    std::vector<ToolDef> tools;  // file order
    std::vector<std::string> warnings;
};

struct ToolLayoutParse {
    ToolLayout layout;
    std::string error;  // empty on success
    explicit operator bool() const { return error.empty(); }
};

ToolLayoutParse ParseToolLayout(std::string_view text);

}  // namespace pv::ui
