// Page 5 as the settings window's table sees it: the Tools page, whose
// buttons act at once, so the page has no change test and no apply.
#pragma once

#include "viewer/settings/settings_page.h"
#include "viewer/settings/settings_window.h"
#include "viewer/settings/tools_page.h"

namespace pv::viewer {

class ToolsPageEntry : public SettingsPage {
public:
    explicit ToolsPageEntry(PageContext& context)
        : window_(context.window), tools_(context.c, context.services) {}
    bool Load() override {
        window_.ShowButtons(kNoButtons);
        return tools_.LoadToolsPage();
    }

private:
    SettingsWindow& window_;
    ToolsPage tools_;
};

}  // namespace pv::viewer
