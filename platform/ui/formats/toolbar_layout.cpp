/*
 * Turns the INI text of a menu layout into a list of tools and checks that their references hold
 * together. ParseToolLayout first reads every section into a ToolDef and records its folded ID.
 * Only then does it resolve the items of the menus, so a menu may name a tool defined further
 * down. FindCycle runs last and refuses menus that contain themselves. A failed check returns just
 * a message, while unknown keys are collected as warnings.
 */
#include "platform/ui/toolbar_layout.h"

#include <unordered_map>

#include "pv/ini/ini_document.h"

namespace pv::ui {

namespace {

constexpr auto Fold = ini::IniDocument::FoldName;
constexpr auto EqualsFolded = ini::IniDocument::SameName;
constexpr auto Trim = ini::IniDocument::TrimBlanks;

std::string Where(std::string_view section, std::string_view key) {
    return "[" + std::string(section) + "] " + std::string(key);
}

// Finds a menu that holds itself, directly or through its sub-menus; returns
// the ID of a menu on such a cycle, or empty.
std::string FindCycle(const std::vector<ToolDef>& tools,
                      const std::unordered_map<std::string, std::size_t>& index) {
    // New is not visited yet, Open lies on the path now being followed, and Done has been searched
    // completely without finding a cycle.
    enum class Mark { New, Open, Done };
    std::vector<Mark> marks(tools.size(), Mark::New);
    // Depth-first search with an explicit stack, so that a long chain of
    // nested menus in a hostile file cannot exhaust the call stack.
    for (std::size_t start = 0; start < tools.size(); ++start) {
        if (marks[start] != Mark::New) {
            continue;
        }
        std::vector<std::pair<std::size_t, std::size_t>> stack{{start, 0}};  // tool, next item
        marks[start] = Mark::Open;
        while (!stack.empty()) {
            // These are references into the top of the stack. The emplace_back below may move the
            // stack's storage, so neither may be used after it.
            auto& [tool, next] = stack.back();
            if (next == tools[tool].items.size()) {
                marks[tool] = Mark::Done;
                stack.pop_back();
                continue;
            }
            // The position advances before the child is pushed, so the search resumes at the
            // following item once the child is done. A separator is not found in the index, since
            // no tool may have the ID "-".
            const auto child = index.find(Fold(tools[tool].items[next++]));
            if (child == index.end() || tools[child->second].kind != ToolKind::Menu) {
                continue;
            }
            // An Open child is on the current path, which closes a cycle. If A holds B and B holds
            // A, the search opens A, then B, meets A again and returns A's ID. A Done child is
            // merely shared by several menus and is skipped.
            if (marks[child->second] == Mark::Open) {
                return tools[child->second].id;
            }
            if (marks[child->second] == Mark::New) {
                marks[child->second] = Mark::Open;
                stack.emplace_back(child->second, 0);
            }
        }
    }
    return {};
}

}  // namespace

ToolLayoutParse ParseToolLayout(std::string_view text) {
    const ini::IniDocument doc = ini::IniDocument::Parse(text);
    ToolLayoutParse result;
    std::unordered_map<std::string, std::size_t> index;  // folded ID -> tool
    // Starts from an empty result, so tools and warnings read so far are not returned with the
    // error.
    auto fail = [&](std::string message) {
        ToolLayoutParse failed;
        failed.error = std::move(message);
        return failed;
    };
    for (std::string_view section : doc.SectionNames()) {
        ToolDef tool;
        tool.id = std::string(section);
        // Items are separated by commas and "-" stands for a separator, so neither could be
        // referred to as an ID.
        if (tool.id == "-" || tool.id.find(',') != std::string::npos) {
            return fail("[" + tool.id + "]: a tool ID holds no comma and is not \"-\"");
        }
        // Items may stand before Type in a section, so whether they are allowed is decided after
        // all keys are read.
        bool hasItems = false;
        for (const auto& [key, value] : doc.Entries(section)) {
            const std::string where = Where(section, key);
            if (EqualsFolded(key, "Type")) {
                const std::string_view type = Trim(value);
                if (EqualsFolded(type, "Button")) {
                    tool.kind = ToolKind::Button;
                } else if (EqualsFolded(type, "Check")) {
                    tool.kind = ToolKind::Check;
                } else if (EqualsFolded(type, "Menu")) {
                    tool.kind = ToolKind::Menu;
                } else {
                    return fail(where + ": \"" + std::string(value) +
                                "\" is not Button, Check or Menu");
                }
            } else if (EqualsFolded(key, "Caption")) {
                tool.caption = std::string(value);
            } else if (EqualsFolded(key, "Enabled") || EqualsFolded(key, "State")) {
                const std::string_view flag = Trim(value);
                if (flag != "0" && flag != "1") {
                    return fail(where + ": \"" + std::string(value) + "\" is not 0 or 1");
                }
                if (EqualsFolded(key, "Enabled")) {
                    tool.enabled = flag == "1";
                } else {
                    tool.state = flag == "1" ? 1 : 0;
                }
            } else if (EqualsFolded(key, "Items")) {
                hasItems = true;
                std::size_t start = 0;
                // The <= lets the loop run once more at the very end of the value, so an empty
                // value or a trailing comma is seen as an empty entry and refused. For "A,B",
                // start goes 0, 2, 4 and the loop ends, as 4 exceeds the length of 3.
                while (start <= value.size()) {
                    std::size_t comma = value.find(',', start);
                    if (comma == std::string_view::npos) {
                        comma = value.size();
                    }
                    const std::string_view item = Trim(value.substr(start, comma - start));
                    if (item.empty()) {
                        return fail(where + ": an empty entry in \"" + std::string(value) + "\"");
                    }
                    tool.items.emplace_back(item);
                    start = comma + 1;
                }
            } else {
                result.layout.warnings.push_back("unknown key " + where + " ignored");
            }
        }
        if (hasItems && tool.kind != ToolKind::Menu) {
            return fail(Where(section, "Items") + ": only a tool of Type=Menu holds items");
        }
        // The list's size before push_back is the index this tool will have.
        index.emplace(Fold(tool.id), result.layout.tools.size());
        result.layout.tools.push_back(std::move(tool));
    }
    for (const ToolDef& tool : result.layout.tools) {
        for (const std::string& item : tool.items) {
            if (item != "-" && !index.contains(Fold(item))) {
                return fail(Where(tool.id, "Items") + ": no tool \"" + item + "\" in the layout");
            }
        }
    }
    // Runs after the check above, so the only items it cannot find in the index are separators.
    if (std::string cycle = FindCycle(result.layout.tools, index); !cycle.empty()) {
        return fail(Where(cycle, "Items") + ": the menu holds itself through its sub-menus");
    }
    return result;
}

}  // namespace pv::ui
