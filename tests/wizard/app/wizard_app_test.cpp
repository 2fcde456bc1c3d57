// The whole program on fakes: the start shows the window and runs its first
// activation, a second program ends without a window, a missing control
// ends the start with a message, and Restart sends nothing to the camera
// while the write is not built.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>

#include "app_environment.h"
#include "temp_folder.h"
#include "wizard/app/wizard_app.h"
#include "wizard_fixture.h"

namespace pv::wizard::test {
namespace {

class WizardAppTest : public ::testing::Test {
protected:
    std::unique_ptr<WizardApp> MakeApp(FakeWizardControlFactory& factory) {
        return std::make_unique<WizardApp>(
            WizardAppSetup{runtime, factory, programFolder.path(), lockFolder.path()});
    }

    ui::FakeRuntime runtime;
    FakeWizardControlFactory factory;
    testkit::TempFolder programFolder;
    testkit::TempFolder lockFolder;
};

TEST_F(WizardAppTest, StartShowsTheWindowAndRunsTheFirstActivation) {
    auto app = MakeApp(factory);
    ASSERT_EQ(app->Start(), AppOutcome::Running);
    EXPECT_TRUE(app->Form().isVisible());
    runtime.PumpUntil([&] { return app->Context()->window.m_bFirstActivate == 0; },
                      ui::Milliseconds(5000));
    EXPECT_EQ(app->Context()->window.m_bFirstActivate, 0);
    EXPECT_EQ(app->Context()->window.m_bFirstSearch, -1);
    EXPECT_EQ(app->Form().ShownPage(), 1);
    EXPECT_TRUE(runtime.Boxes().empty());
}

TEST_F(WizardAppTest, ASecondProgramEndsWithoutAWindow) {
    auto first = MakeApp(factory);
    ASSERT_EQ(first->Start(), AppOutcome::Running);
    FakeWizardControlFactory otherControls;
    auto second = MakeApp(otherControls);
    EXPECT_EQ(second->Start(), AppOutcome::AlreadyRunning);
    EXPECT_FALSE(second->Form().isVisible());
    EXPECT_TRUE(first->Form().isVisible());
    EXPECT_TRUE(runtime.Boxes().empty());
}

TEST_F(WizardAppTest, AMissingControlEndsTheStartWithAMessage) {
    factory.Unregister(kZelViewerProgId);
    auto app = MakeApp(factory);
    EXPECT_EQ(app->Start(), AppOutcome::ControlsMissing);
    EXPECT_FALSE(app->Form().isVisible());
    ASSERT_EQ(runtime.Boxes().size(), 1U);
    EXPECT_NE(runtime.Boxes()[0].prompt.find("ZelViewer1"), std::string::npos);
}

TEST_F(WizardAppTest, RestartEndsTheProgramAndSendsNothingYet) {
    auto app = MakeApp(factory);
    ASSERT_EQ(app->Start(), AppOutcome::Running);
    app->Context()->window.m_bFirstSearch = 0;
    app->Flow()->ShowWizardPage(7);
    testkit::ui::FakeControl& cam = *factory.made.at(0).second;
    cam.ClearCalls();
    app->Form().CmdRestart(0).click();
    EXPECT_FALSE(app->Form().isVisible());
    EXPECT_TRUE(cam.Calls().empty());
}

}  // namespace
}  // namespace pv::wizard::test
