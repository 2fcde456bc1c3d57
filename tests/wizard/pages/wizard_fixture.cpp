#include "wizard_fixture.h"

#include "imagecontrol/control/iimage_members.h"
#include "viewercontrol/control/zelviewer_members.h"

namespace pv::wizard::test {

dispatch::HRESULT FakeWizardControlFactory::Create(std::string_view progId,
                                                   std::shared_ptr<dispatch::Control>& control) {
    std::shared_ptr<testkit::ui::FakeControl> fake;
    if (progId == kImageControlProgId) {
        fake = std::make_shared<testkit::ui::FakeControl>(imagecontrol::IImageInterface(),
                                                          imagecontrol::ImageEventsInterface());
    } else if (progId == kZelViewerProgId && zelViewerRegistered) {
        fake = std::make_shared<testkit::ui::FakeControl>(
            viewercontrol::ZelViewerInterface(), viewercontrol::ZelViewerEventsInterface());
    } else {
        return dispatch::REGDB_E_CLASSNOTREG;
    }
    made.emplace_back(std::string(progId), fake);
    control = fake;
    return dispatch::S_OK;
}

WizardWindowFixture::WizardWindowFixture()
    : form(std::make_unique<FrmMain>()), controls(std::make_unique<WizardControls>(factory)) {
    const std::vector<std::string> problems =
        controls->CreateAll(form->ControlPark(), form->CamWebSite());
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
    EXPECT_TRUE(runtime.ScriptProblems().empty());
    context.reset();
    controls.reset();
    form.reset();
}

}  // namespace pv::wizard::test
