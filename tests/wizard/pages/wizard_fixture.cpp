/*
 * Builds the wizard around a fake runtime and fake controls, so that tests can drive it without
 * real ones. The window fixture makes the form, the controls and the context in that order; the
 * flow fixture then connects a page flow to that context, with callbacks that record their calls.
 * Teardown runs the other way, the flow first, because later objects refer to earlier ones.
 */
#include "wizard_fixture.h"

#include "imagecontrol/control/iimage_members.h"
#include "viewercontrol/control/zelviewer_members.h"

namespace pv::wizard::test {

FakeWizardControlFactory::FakeWizardControlFactory() {
    Register(kImageControlProgId, imagecontrol::IImageInterface(),
             imagecontrol::ImageEventsInterface());
    Register(kZelViewerProgId, viewercontrol::ZelViewerInterface(),
             viewercontrol::ZelViewerEventsInterface());
}

WizardWindowFixture::WizardWindowFixture()
    : form(std::make_unique<frmMain>()), controls(std::make_unique<WizardControls>(factory)) {
    const std::vector<std::string> problems =
        controls->CreateAll(form->ControlPark(), form->CamWebSite());
    // EXPECT, because the ASSERT macros return from the function and so cannot be used in a
    // constructor.
    EXPECT_TRUE(problems.empty());
    context = std::make_unique<WizardContext>(WizardContext{runtime,
                                                            *form,
                                                            controls->cam(),
                                                            controls->camWeb(),
                                                            controls->ZelViewer1(),
                                                            {},
                                                            {},
                                                            {},
                                                            {},
                                                            {}});
}

WizardWindowFixture::~WizardWindowFixture() {
    // Checked before the resets below, so problems they cause are not covered.
    EXPECT_TRUE(runtime.ScriptProblems().empty());
    context.reset();
    controls.reset();
    form.reset();
}

WizardFlowFixture::WizardFlowFixture() : flow(std::make_unique<PageFlow>(*context)) {
    flow->Connect();
    for (int page = PageFlow::kFirstStepPage; page <= PageFlow::kLastStepPage; ++page) {
        // The page is captured by value, so each step still records its own number after the loop.
        flow->SetNextStep(page, [this, page] { nextStepsRun.push_back(page); });
    }
    flow->SetSearchStart([this] { ++searchesStarted; });
    flow->SetCameraWrite([this] {
        ++cameraWrites;
        return cameraWriteOutcome;
    });
}

WizardFlowFixture::~WizardFlowFixture() {
    // The form outlives the flow, so its handlers are emptied first and cannot call into a freed
    // flow.
    form->OnActivate = nullptr;
    form->OnQueryUnload = nullptr;
    flow.reset();
}

void WizardFlowFixture::UseConfigIni(std::string_view text) {
    context->configIni.LoadFromText(text);
    context->state.ConfigIniPresent = true;
}

void WizardFlowFixture::FirstSearchEnded() {
    flow->Form_Activate();
    // What the end-of-search handler does.
    context->window.m_bFirstSearch = false;
}

}  // namespace pv::wizard::test
