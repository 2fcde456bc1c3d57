// The loaders of the pages that only show what they hold: about and
// pan/tilt.
#include <QComboBox>

#include "viewer/core/forms/frm_main.h"
#include "viewer/settings/about_page.h"
#include "viewer/settings/pan_tilt_page.h"
#include "viewer/settings/settings_window.h"

namespace pv::viewer {

bool PanTiltPage::Load() {
    p_.window.ShowButtons(kApplyButton);
    p_.c.form.ControlAs<QComboBox>("cboPT").clear();
    return true;
}

bool AboutPage::Load() {
    p_.window.ShowButtons(kNoButtons);
    return true;
}

}  // namespace pv::viewer
