/*
 * Offers the scan delay as a list of whole seconds from 1 upwards and stores the chosen index,
 * which is one less than the seconds. Load and Apply both keep that index within the list, and
 * Apply also sets the scan timer when the viewer is in scan mode.
 */
#include "viewer/settings/scan_delay_page.h"

#include <QComboBox>

#include <algorithm>

#include "pv/viewer/core/view_modes.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/settings/busy_flag.h"
#include "viewer/settings/settings_window.h"

namespace pv::viewer {

ScanDelayPage::ScanDelayPage(PageContext& context) : p_(context) {
    auto& delays = p_.c.form.ControlAs<QComboBox>("cboScanDelay");
    delays.clear();
    for (int seconds = 1; seconds <= kScanDelays; ++seconds) {
        delays.addItem(QString::number(seconds));
    }
}

bool ScanDelayPage::Load() {
    const BusyFlag loading(p_.c.window.PageLoading);
    p_.window.ShowButtons(kApplyButton);
    p_.c.form.ControlAs<QComboBox>("cboScanDelay")
        .setCurrentIndex(std::clamp(p_.c.state.ScanDelay, 0, kScanDelays - 1));
    return true;
}

bool ScanDelayPage::Changed(int) {
    return p_.c.form.ControlAs<QComboBox>("cboScanDelay").currentIndex() != p_.c.state.ScanDelay;
}

bool ScanDelayPage::Apply() {
    const int chosen = p_.c.form.ControlAs<QComboBox>("cboScanDelay").currentIndex();
    // A list without a choice gives -1, which the clamp turns into 0, the delay of one second.
    p_.c.state.ScanDelay = std::clamp(chosen, 0, kScanDelays - 1);
    if (p_.c.state.ViewMode == kViewScan) {
        // Index 4 is shown as 5 and gives 4 * 1000 + 1000 = 5000 ms.
        p_.c.form.tmrScan.SetInterval(ui::Milliseconds(p_.c.state.ScanDelay * 1000 + 1000));
    }
    return true;
}

}  // namespace pv::viewer
