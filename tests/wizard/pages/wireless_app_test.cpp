// The program joins the wireless pages' handling to its window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

#include "app_environment.h"
#include "temp_folder.h"
#include "wizard/app/wizard_app.h"
#include "wizard_fixture.h"

namespace pv::wizard::test {
namespace {

// Builds the whole program on a fake runtime, fake controls and temporary folders, then operates
// its window to see that the handling answers without a fixture having joined it.
TEST(WirelessAppTest, TheProgramsWindowRunsTheWirelessHandling) {
    ui::FakeRuntime runtime;
    FakeWizardControlFactory factory;
    testkit::TempFolder programFolder;
    testkit::TempFolder lockFolder;
    WizardApp app(WizardAppSetup{runtime, factory, programFolder.path(), lockFolder.path()});
    ASSERT_NE(app.Context(), nullptr);
    frmMain& form = app.Form();

    form.CheckEWK->setChecked(true);
    EXPECT_TRUE(form.txtNewWlanWEPKey->isEnabled());
    app.Context()->settings.Protocol = 4;
    // Mode 1 is chosen first so that choosing 0 is a real change; with family 4 that closes the
    // channel list.
    form.optConnectionMode(1).setChecked(true);
    form.optConnectionMode(0).setChecked(true);
    EXPECT_FALSE(form.CboChannel(0).isEnabled());
}

}  // namespace
}  // namespace pv::wizard::test
