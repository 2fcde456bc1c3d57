// fuzz-libs: pv_ui_formats pv_ini pv_fs
//
// Feeds arbitrary bytes to the pop-up menu layout reader and checks what an
// accepted layout promises the menu component: every item names a tool of
// the layout, and no menu holds itself through its sub-menus (which would
// make showing it endless).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/toolbar_layout.h"
#include "pv/ini/ini_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const pv::ui::ToolLayoutParse parsed = pv::ui::ParseToolLayout(text);
    if (!parsed) {
        if (parsed.error.empty()) {
            std::abort();
        }
        return 0;
    }
    const std::vector<pv::ui::ToolDef>& tools = parsed.layout.tools;
    std::map<std::string, std::size_t> index;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        index.emplace(pv::ini::IniDocument::FoldName(tools[i].id), i);
    }
    // Every item names a tool, and the menus and their sub-menus can be put
    // in an order where each menu comes before those it holds (Kahn's
    // method): a menu left over lies on a cycle.
    std::vector<std::vector<std::size_t>> holds(tools.size());
    std::vector<std::size_t> heldBy(tools.size(), 0);
    for (std::size_t i = 0; i < tools.size(); ++i) {
        for (const std::string& item : tools[i].items) {
            if (item == "-") {
                continue;
            }
            const auto found = index.find(pv::ini::IniDocument::FoldName(item));
            if (found == index.end()) {
                std::abort();
            }
            if (tools[found->second].kind == pv::ui::ToolKind::Menu) {
                holds[i].push_back(found->second);
                ++heldBy[found->second];
            }
        }
    }
    std::vector<std::size_t> ready;
    for (std::size_t i = 0; i < tools.size(); ++i) {
        if (heldBy[i] == 0) {
            ready.push_back(i);
        }
    }
    std::size_t ordered = 0;
    while (!ready.empty()) {
        const std::size_t tool = ready.back();
        ready.pop_back();
        ++ordered;
        for (std::size_t held : holds[tool]) {
            if (--heldBy[held] == 0) {
                ready.push_back(held);
            }
        }
    }
    if (ordered != tools.size()) {
        std::abort();
    }
    return 0;
}
