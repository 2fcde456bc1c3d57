// Next on the three wireless pages: the older wireless page (4), the newer
// wireless page (5) and the keys page behind it (6). Each step checks the
// page's input in a fixed order and stops at the first refusal with its
// message; when everything passes it stores the page into the working copy
// by the family's codes, fills the summary and shows the next page. Nothing
// is sent to the camera here: Restart writes what was stored. UI thread
// only; the steps keep no state of their own.
#pragma once

#include <functional>

#include "wizard/pages/wizard_context.h"

class QLineEdit;

namespace pv::wizard {

class WirelessSteps {
public:
    // showPage shows page n and stores it as the page shown.
    WirelessSteps(WizardContext& context, std::function<void(int page)> showPage);

    void NextFromOlderWirelessPage();
    void NextFromNewerWirelessPage();
    void NextFromKeysPage();

private:
    // A message box with the entry alone: critical icon, the app's title.
    void Refuse(int message);
    // The focus to a box the operator can reach (an enabled, shown one).
    void Focus(QLineEdit& box);
    // Home, Shift+End: the whole text of the focused box selected.
    void SelectFocusedText();
    // The page-5 values (connection, name, channel, security,
    // authentication), stored by the family's codes.
    void StoreNewerPage();
    // The page-6 lists and the five key boxes, stored as they stand.
    void StoreKeysPage();

    WizardContext& c_;
    std::function<void(int page)> showPage_;
};

}  // namespace pv::wizard
