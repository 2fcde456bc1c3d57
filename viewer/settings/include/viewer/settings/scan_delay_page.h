// Page 10: the delay of the automatic camera scan, 1 to 20 seconds, kept as
// the list index ScanDelay (0 to 19). A stored value outside the list shows
// as its nearest item, so applying the page stores a valid one.
#pragma once

#include "pv/viewer/core/general_settings.h"
#include "viewer/settings/settings_page.h"

namespace pv::viewer {

class ScanDelayPage : public SettingsPage {
public:
    explicit ScanDelayPage(PageContext& context);
    bool Load() override;
    bool Changed(int slot) override;
    // Stores the chosen delay; while the automatic scan runs its timer takes
    // the new interval at once.
    bool Apply() override;

private:
    PageContext& p_;
};

}  // namespace pv::viewer
