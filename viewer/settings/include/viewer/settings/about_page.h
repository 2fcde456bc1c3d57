// Page 11: the title, version and description, filled with the language
// texts; the page offers no button.
#pragma once

#include "viewer/settings/settings_page.h"

namespace pv::viewer {

class AboutPage : public SettingsPage {
public:
    explicit AboutPage(PageContext& context) : p_(context) {}
    bool Load() override;

private:
    PageContext& p_;
};

}  // namespace pv::viewer
