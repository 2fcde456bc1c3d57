/*
 * Builds menus and actions from a layout text and passes chosen actions to one ToolClick handler.
 * Loading replaces all tools at once, and only after the text has parsed, so an error leaves the
 * old menus in place. tools_ owns the tools, while byId_ and popup_ merely point to them or their
 * menus and are reset with them. Chosen counts running handlers in raising_, which decides how a
 * reload disposes of the old Qt objects.
 */
#include "platform/ui/toolbars.h"

#include <QAction>
#include <QFont>
#include <QMenu>

#include "platform/ui/entry_point.h"
#include "platform/ui/ui_file.h"
#include "pv/ini/ini_document.h"

namespace pv::ui {

// A tool has either a menu or an action, not both; caption and enabled state go through Action(),
// which covers the two cases.
Tool::Tool(const ToolDef& def) : id_(def.id), kind_(def.kind) {
    if (kind_ == ToolKind::Menu) {
        menu_ = std::make_unique<QMenu>();
        menu_->setObjectName(QString::fromStdString(id_));
    } else {
        action_ = std::make_unique<QAction>();
        action_->setObjectName(QString::fromStdString(id_));
        action_->setCheckable(kind_ == ToolKind::Check);
    }
    SetCaption(def.caption);
    SetEnabled(def.enabled);
    SetState(def.state);
}

Tool::~Tool() = default;

QAction* Tool::Action() const {
    // menuAction is the entry that stands for a submenu inside another menu.
    return menu_ ? menu_->menuAction() : action_.get();
}

std::string Tool::Caption() const {
    return Action()->text().toStdString();
}

void Tool::SetCaption(std::string_view caption) {
    const QString text = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    Action()->setText(text);
    if (menu_) {
        menu_->setTitle(text);
    }
}

bool Tool::Enabled() const {
    return Action()->isEnabled();
}

void Tool::SetEnabled(bool enabled) {
    Action()->setEnabled(enabled);
}

int Tool::State() const {
    // A user's click toggles the QAction without passing through SetState, so a check tool is read
    // from there.
    return kind_ == ToolKind::Check ? (action_->isChecked() ? 1 : 0) : state_;
}

void Tool::SetState(int state) {
    // Any value but zero becomes 1, so -1 reads back as 1.
    state_ = state != 0 ? 1 : 0;
    if (action_ && kind_ == ToolKind::Check) {
        // setChecked emits no triggered signal, so no ToolClick follows.
        action_->setChecked(state_ == 1);
    }
}

ToolBars::ToolBars(Runtime& runtime) : runtime_(runtime) {}

ToolBars::~ToolBars() = default;

ToolLoad ToolBars::LoadLayout(const std::filesystem::path& file) {
    const UiFileText read = ReadUiFile(file, "layout file");
    if (!read) {
        ToolLoad result;
        result.error = read.error;
        return result;
    }
    ToolLoad result = LoadLayoutText(read.text);
    if (!result) {
        result.error = file.string() + ": " + result.error;
    }
    return result;
}

ToolLoad ToolBars::LoadLayoutText(std::string_view text) {
    ToolLoad result;
    ToolLayoutParse parsed = ParseToolLayout(text);
    if (!parsed) {
        result.error = parsed.error;
        return result;
    }
    result.warnings = parsed.layout.warnings;

    std::vector<std::unique_ptr<Tool>> tools;
    std::unordered_map<std::string, Tool*> byFolded;
    // All tools are made before any menu is filled, so a menu can list a tool that the layout
    // defines later.
    for (const ToolDef& def : parsed.layout.tools) {
        tools.push_back(std::make_unique<Tool>(def));
        byFolded.emplace(ini::IniDocument::FoldName(def.id), tools.back().get());
    }
    for (std::size_t i = 0; i < tools.size(); ++i) {
        const ToolDef& def = parsed.layout.tools[i];
        Tool& tool = *tools[i];
        for (const std::string& item : def.items) {
            if (item == "-") {
                tool.menu_->addSeparator();
            } else {
                // Item and id are both folded before they are matched; at() would throw for an
                // item without a tool.
                tool.menu_->addAction(byFolded.at(ini::IniDocument::FoldName(item))->Action());
            }
        }
        if (tool.action_) {
            // The lambda holds the id, not the tool, so Chosen looks it up in the layout of that
            // moment. Menus have no action_ and raise no ToolClick themselves.
            QObject::connect(tool.action_.get(), &QAction::triggered,
                             [this, id = tool.id_] { Chosen(id); });
        }
    }

    // Closed while its menu still exists, before the old tools go.
    if (popup_ != nullptr) {
        popup_->close();
    }
    popup_ = nullptr;
    if (raising_ > 0) {
        // A ToolClick handler reloads: the menu that raised it is still on
        // the stack, so the old Qt objects go when the event loop runs again.
        for (auto& old : tools_) {
            if (old->menu_) {
                old->menu_.release()->deleteLater();
            }
            if (old->action_) {
                // The old action lives on until the event loop runs; disconnected, it can no
                // longer reach Chosen.
                old->action_->disconnect();
                old->action_.release()->deleteLater();
            }
        }
    }
    tools_ = std::move(tools);
    byId_.clear();
    for (const auto& tool : tools_) {
        byId_.emplace(tool->ID(), tool.get());
    }
    if (font_) {
        // Applies the font chosen earlier to the newly made menus.
        SetFont(*font_);
    }
    return result;
}

void ToolBars::SetFont(const QFont& font) {
    font_ = std::make_unique<QFont>(font);
    for (const auto& tool : tools_) {
        if (tool->menu_) {
            tool->menu_->setFont(font);
        }
    }
}

QFont ToolBars::Font() const {
    return font_ ? *font_ : QFont();
}

Tool* ToolBars::FindTool(std::string_view id) const {
    const auto found = byId_.find(std::string(id));
    return found == byId_.end() ? nullptr : found->second;
}

Tool& ToolBars::Tools(std::string_view id) const {
    Tool* tool = FindTool(id);
    if (tool == nullptr) {
        throw ToolBarsError("no tool \"" + std::string(id) + "\" in the menu layout");
    }
    return *tool;
}

void ToolBars::ShowPopup(std::string_view id) {
    Tool& tool = Tools(id);
    if (tool.Menu() == nullptr) {
        throw ToolBarsError("the tool \"" + std::string(id) + "\" is no menu");
    }
    const Point at = runtime_.CursorPosition();
    popup_ = tool.Menu();
    // popup() returns at once, so the choice arrives later through triggered and Chosen.
    popup_->popup(QPoint(at.x, at.y));
}

QMenu* ToolBars::OpenPopup() const {
    // popup_ stays set after the menu closes, so visibility decides.
    return popup_ != nullptr && popup_->isVisible() ? popup_ : nullptr;
}

void ToolBars::Chosen(const std::string& id) {
    Tool* tool = FindTool(id);
    if (tool == nullptr || !onToolClick_) {
        return;
    }
    // A count rather than a flag, because a handler can lead to another choice before it returns.
    ++raising_;
    RunGuarded("ToolClick", [&] { onToolClick_(*tool); });
    --raising_;
}

}  // namespace pv::ui
