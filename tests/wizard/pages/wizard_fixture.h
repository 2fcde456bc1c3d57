// The wizard's headless harness: a control factory that makes recording
// fake controls (the image control and the MPEG-4 viewer control), and a
// fixture holding the fake Runtime, the wizard window, its hosted controls
// and the wizard's context, as the program joins them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fake_control.h"
#include "platform/dispatch/control_factory.h"
#include "platform/ui/fake_runtime.h"
#include "wizard/pages/frm_main.h"
#include "wizard/pages/wizard_context.h"
#include "wizard/pages/wizard_controls.h"

namespace pv::wizard::test {

class FakeWizardControlFactory : public dispatch::ControlFactory {
public:
    dispatch::HRESULT Create(std::string_view progId,
                             std::shared_ptr<dispatch::Control>& control) override;
    // Every control made, in order, with its ProgID (cam, camWeb, ZelViewer1).
    std::vector<std::pair<std::string, std::shared_ptr<testkit::ui::FakeControl>>> made;
    // Whether the MPEG-4 viewer control's class is registered.
    bool zelViewerRegistered = true;
};

// The window, its controls and the context, made in the program's order.
class WizardWindowFixture : public ::testing::Test {
protected:
    WizardWindowFixture();
    ~WizardWindowFixture() override;

    testkit::ui::FakeControl& camFake() const { return *factory.made.at(0).second; }
    testkit::ui::FakeControl& camWebFake() const { return *factory.made.at(1).second; }
    testkit::ui::FakeControl& zelViewerFake() const { return *factory.made.at(2).second; }

    ui::FakeRuntime runtime;
    FakeWizardControlFactory factory;
    std::unique_ptr<FrmMain> form;
    std::unique_ptr<WizardControls> controls;
    std::unique_ptr<WizardContext> context;
};

}  // namespace pv::wizard::test
