// The whole program on fakes: the start shows the window and runs its first
// activation, a second program ends without a window, a missing control
// ends the start with a message, Restart writes the camera and ends only
// when the camera took the settings, and the search list, the camera list's
// Next and the camera read are joined to the window and the control's events.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

#include <map>

#include "app_environment.h"
#include "imagecontrol/control/iimage_members.h"
#include "temp_folder.h"
#include "wizard/app/wizard_app.h"
#include "wizard_fixture.h"

namespace pv::wizard::test {
namespace {

// Runs WizardApp on a FakeRuntime that records message boxes and on fake controls whose answers
// each test sets and whose calls it counts. A test builds the app with MakeApp, starts it, then
// drives it through the form's buttons, through the flow or by firing control events, and checks
// the form, the shared context and the recorded calls. Nothing ends a search on the fakes by
// itself: a test has to fire the end event or clear the flag. Each app is local to its test, so it
// is destroyed before the fixture members it was set up with.
class WizardAppTest : public ::testing::Test {
protected:
    std::unique_ptr<WizardApp> MakeApp(FakeWizardControlFactory& factory) {
        return std::make_unique<WizardApp>(
            WizardAppSetup{runtime, factory, programFolder.path(), lockFolder.path()});
    }

    // The first control the factory made, which answers as the image control. With none made yet,
    // at(0) throws, so call this only after an app on this factory has started.
    testkit::ui::FakeControl& camFake() const { return *factory.made.at(0).second; }
    // An unknown member name fails the test without stopping it, and the id then falls back to 0.
    dispatch::DispId Id(std::string_view member) const {
        const auto id = imagecontrol::IImageInterface().idOfName(member);
        EXPECT_TRUE(id) << member;
        return id.value_or(0);
    }
    void Answer(std::string_view member, const std::string& text) {
        camFake().SetResult(Id(member), dispatch::Variant::BStr(dispatch::Text(text)));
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
    // The pump's result is not looked at; if the 5000 ms run out, the next check reports it.
    runtime.PumpUntil([&] { return !app->Context()->window.FirstActivationPending; },
                      ui::Milliseconds(5000));
    EXPECT_FALSE(app->Context()->window.FirstActivationPending);
    // The flag stays set because no end event has been fired.
    EXPECT_TRUE(app->Context()->window.m_bFirstSearch);
    EXPECT_EQ(app->Form().ShownPage(), 1);
    EXPECT_TRUE(runtime.Boxes().empty());
}

TEST_F(WizardAppTest, ASecondProgramEndsWithoutAWindow) {
    auto first = MakeApp(factory);
    ASSERT_EQ(first->Start(), AppOutcome::Running);
    // A factory of its own keeps the second program's controls out of the list from which camFake
    // takes the first entry.
    FakeWizardControlFactory otherControls;
    // MakeApp passes the same lock folder to both programs, and the first is still alive here, so
    // the second start finds it running.
    auto second = MakeApp(otherControls);
    EXPECT_EQ(second->Start(), AppOutcome::AlreadyRunning);
    EXPECT_FALSE(second->Form().isVisible());
    EXPECT_TRUE(first->Form().isVisible());
    EXPECT_TRUE(runtime.Boxes().empty());
}

TEST_F(WizardAppTest, AMissingControlEndsTheStartWithAMessage) {
    // This has to come before the start, which is where the missing control is noticed.
    factory.Unregister(kZelViewerProgId);
    auto app = MakeApp(factory);
    EXPECT_EQ(app->Start(), AppOutcome::ControlsMissing);
    EXPECT_FALSE(app->Form().isVisible());
    ASSERT_EQ(runtime.Boxes().size(), 1U);
    EXPECT_NE(runtime.Boxes()[0].prompt.find("ZelViewer1"), std::string::npos);
}

TEST_F(WizardAppTest, RestartWritesTheCameraAndEndsOnlyWhenItTookTheSettings) {
    auto app = MakeApp(factory);
    ASSERT_EQ(app->Start(), AppOutcome::Running);
    // Cleared by hand, since Form_QueryUnload refuses to close while the first search runs and the
    // wizard could then not end after a good restart.
    app->Context()->window.m_bFirstSearch = false;
    app->Context()->settings.Protocol = 0;
    app->Context()->settings.WirelessSupport = "False";
    app->Flow()->ShowWizardPage(7);
    testkit::ui::FakeControl& cam = *factory.made.at(0).second;

    // The camera refuses the block twice: no restart, and the wizard stays.
    cam.ClearCalls();
    // 0 is the control's False. The write is tried once and retried once, hence two SetConfig
    // calls, one box and no Reset.
    cam.SetResult(Id("SetConfig"), dispatch::Variant::I4(0));
    app->Form().CmdRestart(0).click();
    EXPECT_TRUE(app->Form().isVisible());
    EXPECT_EQ(cam.CallsTo("SetConfig").size(), 2U);
    EXPECT_TRUE(cam.CallsTo("Reset").empty());
    ASSERT_EQ(runtime.Boxes().size(), 1U);
    EXPECT_EQ(runtime.Boxes()[0].style, ui::vbCritical);

    cam.ClearCalls();
    // -1 is the control's True: one SetConfig is enough, Reset follows and the window closes.
    cam.SetResult(Id("SetConfig"), dispatch::Variant::I4(-1));
    app->Form().CmdRestart(0).click();
    EXPECT_FALSE(app->Form().isVisible());
    EXPECT_EQ(cam.CallsTo("SetConfig").size(), 1U);
    EXPECT_EQ(cam.CallsTo("Reset").size(), 1U);
}

TEST_F(WizardAppTest, AFoundCameraIsListedReadAndLeadsToTheAdministratorPage) {
    auto app = MakeApp(factory);
    ASSERT_EQ(app->Start(), AppOutcome::Running);
    WizardContext& context = *app->Context();
    runtime.PumpUntil([&] { return !context.window.FirstActivationPending; },
                      ui::Milliseconds(5000));
    ASSERT_TRUE(context.window.m_bFirstSearch);
    EXPECT_EQ(camFake().CallsTo("SearchDevice").size(), 1U) << "the first activation searches";
    EXPECT_TRUE(app->Flow()->Form_QueryUnload()) << "no close while the first search runs";

    // A family-4 camera answers the search and its configuration pages.
    using dispatch::Variant;
    // The event fired below carries only its code, so the device's details must be in place before
    // it.
    Answer("FoundIPAddress", "10.4.0.50");
    Answer("FoundMACAddress", "0.17.34.51.68.85");
    Answer("FoundDeviceName", "Porch");
    camFake().SetResult(Id("FoundProtocol"), Variant::I4(4));
    camFake().SetResult(Id("RemoteWebPort"), Variant::I4(8080));
    camFake().SetResult(Id("GetConfig"), Variant::I4(-1));
    // Index 0 gives the account name that the settings are checked for at the end; an index above
    // 1 gives an empty text.
    camFake().SetAnswer(Id("FoundString"), [](const std::vector<Variant>& args) {
        const std::int32_t index = args.at(0).i4();
        return Variant::BStr(dispatch::Text(index == 0 ? "admin" : index == 1 ? "secret" : ""));
    });
    const std::map<std::string, std::string> parameters = {
        {"Policy", "1"},         {"StaticIp", "10.4.0.50"},
        {"Gateway", "10.4.0.1"}, {"SubnetMask", "255.255.0.0"},
        {"Primary", "10.4.0.2"}, {"Second", "10.4.0.3"},
        {"WlanEnabled", "0"},    {"Mode", "0"},
        {"Channel", "6"},        {"Encryption", "0"},
        {"KeyFormat", "0"}};
    // The map is captured by copy because the fake control keeps the function. A name outside the
    // map, such as ESSID, is answered with ERROR.
    camFake().SetAnswer(Id("GetParameterValue"), [parameters](const std::vector<Variant>& args) {
        const auto found = parameters.find(args.at(0).text().str());
        return Variant::BStr(dispatch::Text(found == parameters.end() ? "ERROR" : found->second));
    });

    camFake().Fire(kGetImageEvent, {Variant::I4(kDeviceFoundEvent)});
    ui::ListPanel& list = app->Form().ListViewSearch;
    // Fatal on failure, because the checks below read cells of row 0.
    ASSERT_EQ(list.RowCount(), 1);
    // The row is the found device's, as the search list writes its cells.
    const SearchRowTexts row = SearchRowOf("0.17.34.51.68.85", "10.4.0.50", "Porch");
    EXPECT_EQ(list.Cell(0, 0), row.mac);
    EXPECT_EQ(list.Cell(0, 1), row.address);
    EXPECT_EQ(list.Cell(0, 3), row.name);
    // The expected cells come from SearchRowOf, so this check ties the text to the address the
    // camera gave.
    EXPECT_NE(row.address.find("10.4.0.50"), std::string::npos);
    EXPECT_EQ(context.window.m_lFoundCount, 1);
    // Another event code adds nothing.
    camFake().Fire(kGetImageEvent, {Variant::I4(kDeviceFoundEvent + 1)});
    EXPECT_EQ(list.RowCount(), 1);

    // The end event clears the first-search flag, and Form_QueryUnload goes from true (stay open)
    // to false.
    camFake().Fire(kEndSearchDevice);
    EXPECT_FALSE(context.window.m_bFirstSearch);
    EXPECT_FALSE(app->Flow()->Form_QueryUnload()) << "the search's end allows closing";

    list.SetSelectedRow(0);
    app->Form().CmdNext(1).click();
    // The streamed prompt is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(runtime.Boxes().empty()) << runtime.Boxes().front().prompt;
    EXPECT_EQ(app->Form().ShownPage(), 2);
    EXPECT_EQ(context.window.m_iWizardPage, 2);
    // List rows count from 0 and SelectedCamera from 1, so row 0 becomes camera 1.
    EXPECT_EQ(context.state.SelectedCamera, 1);
    EXPECT_EQ(context.settings.Protocol, 4);
    EXPECT_EQ(context.settings.IPAddress, "10.4.0.50");
    EXPECT_EQ(context.settings.SubnetMask, "255.255.0.0");
    EXPECT_EQ(context.settings.AdminID, "admin");
    EXPECT_EQ(context.window.m_sSavedAdminID, "admin");
    EXPECT_FALSE(app->Form().ChkUserName->isEnabled()) << "family 4 keeps its user name";
}

}  // namespace
}  // namespace pv::wizard::test
