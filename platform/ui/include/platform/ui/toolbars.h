// The pop-up menu component: tools by ID, laid out by a layout file
// (toolbar_layout.h), each with a caption, an enabled flag and (check tools)
// a check state; menus shown at the pointer by ShowPopup. ToolClick is
// raised only when the operator chooses an enabled tool, after a check
// tool's state has changed; setting captions, flags or states from code
// raises nothing. Choosing a menu itself raises nothing either.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ui/runtime.h"
#include "platform/ui/toolbar_layout.h"

class QAction;
class QFont;
class QMenu;

namespace pv::ui {

// A failed call on the component: an unknown tool ID, a popup of a tool that
// is no menu.
class ToolBarsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Tool {
public:
    explicit Tool(const ToolDef& def);
    ~Tool();
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    const std::string& ID() const { return id_; }
    ToolKind Kind() const { return kind_; }
    std::string Caption() const;
    void SetCaption(std::string_view caption);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    // 1 checked, 0 not; any value but 0 checks. Only check tools show it.
    int State() const;
    void SetState(int state);

    // The Qt side, for the harness: the entry shown in menus, and a menu
    // tool's menu (null for other tools).
    QAction* Action() const;
    QMenu* Menu() const { return menu_.get(); }

private:
    friend class ToolBars;

    std::string id_;
    ToolKind kind_;
    int state_ = 0;
    std::unique_ptr<QAction> action_;  // buttons and check tools
    std::unique_ptr<QMenu> menu_;      // menus (the entry is the menu's own action)
};

struct ToolLoad {
    std::string error;  // empty when the layout was loaded
    std::vector<std::string> warnings;
    explicit operator bool() const { return error.empty(); }
};

class ToolBars {
public:
    explicit ToolBars(Runtime& runtime);
    ~ToolBars();
    ToolBars(const ToolBars&) = delete;
    ToolBars& operator=(const ToolBars&) = delete;

    // Loads a layout file, replacing every tool; on failure the tools stay.
    ToolLoad LoadLayout(const std::filesystem::path& file);
    ToolLoad LoadLayoutText(std::string_view text);

    // The tool with this ID (compared exactly). Tools throws ToolBarsError
    // when there is none.
    Tool& Tools(std::string_view id) const;
    Tool* FindTool(std::string_view id) const;

    // Shows the menu tool `id` at the mouse pointer and returns at once; the
    // operator's choice raises ToolClick later.
    void ShowPopup(std::string_view id);
    // The menu that the last ShowPopup opened, while it is still open.
    QMenu* OpenPopup() const;

    void SetOnToolClick(std::function<void(Tool&)> handler) { onToolClick_ = std::move(handler); }

    // The font of every menu and of menus loaded later.
    void SetFont(const QFont& font);
    QFont Font() const;

private:
    void Chosen(const std::string& id);

    Runtime& runtime_;
    std::vector<std::unique_ptr<Tool>> tools_;
    std::unordered_map<std::string, Tool*> byId_;
    QMenu* popup_ = nullptr;
    int raising_ = 0;  // ToolClick handlers running
    std::function<void(Tool&)> onToolClick_;
    std::unique_ptr<QFont> font_;
};

}  // namespace pv::ui
