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
#include "fake_control_factory.h"
#include "platform/ui/fake_runtime.h"
#include "wizard/pages/frm_main.h"
#include "wizard/pages/page_flow.h"
#include "wizard/pages/wizard_context.h"
#include "wizard/pages/wizard_controls.h"

namespace pv::wizard::test {

// Makes fakes of the image control and the MPEG-4 viewer control (a test
// may unregister one).
class FakeWizardControlFactory : public testkit::ui::FakeControlFactory {
public:
    FakeWizardControlFactory();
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
    std::unique_ptr<frmMain> form;
    std::unique_ptr<WizardControls> controls;
    std::unique_ptr<WizardContext> context;
};

// The window with its page flow connected: Next steps that record the page
// they ran for, a search start and a camera write that count their calls
// (the write gives cameraWriteOutcome).
class WizardFlowFixture : public WizardWindowFixture {
protected:
    WizardFlowFixture();
    ~WizardFlowFixture() override;

    // Config.ini as if the start had found and loaded it with this text.
    void UseConfigIni(std::string_view text);
    // The first search started and its end reported by the control.
    void FirstSearchEnded();

    std::unique_ptr<PageFlow> flow;
    std::vector<int> nextStepsRun;
    int searchesStarted = 0;
    int cameraWrites = 0;
    WriteOutcome cameraWriteOutcome;
};

}  // namespace pv::wizard::test
