// The set-up of the newer wireless page (page 5) and the keys page behind it
// (page 6) for a camera family: brings the lists and the third
// authentication choice to the family's form, fills every control from the
// working copy of the camera, sets what is enabled and how long the keys
// may be, and shows page 5. Called by the network page's Next.
#pragma once

#include <functional>

#include "wizard/pages/wireless_controls.h"
#include "wizard/pages/wireless_form.h"
#include "wizard/pages/wizard_context.h"

namespace pv::wizard {

class NewerWirelessSetup {
public:
    NewerWirelessSetup(WizardContext& context, std::function<void(int page)> showPage);

    void SetUp(WirelessForm form);

private:
    void BringListsToForm(WirelessForm form);
    void SetUpFamily3Or5(WirelessForm form);
    void SetUpFamilies01();
    void ChooseAuthentication(WirelessForm form);
    // Selects the position of the security list and sets the enabled
    // states that go with the camera's security mode.
    void ShowSecurityMode(WirelessForm form);
    void ShowKeys();
    // Shows page 5, the focus on the network name when it can take it.
    void ShowPage(bool focusOnName);

    WizardContext& context_;
    WirelessHandling handling_;
    std::function<void(int)> showPage_;
};

}  // namespace pv::wizard
