// Restart on the summary pages when the write does not succeed: the wizard
// says what failed in a critical box titled with the program's title and
// stays on its summary page, so that Restart can be pressed again. Once
// with a write that reports or throws its failure, and once with the real
// write through the real image control to a kit camera that refuses it.
#include <gtest/gtest.h>

#include <QPushButton>

#include <memory>
#include <stdexcept>
#include <string>

#include "app_environment.h"
#include "camera_tables.h"
#include "http_server.h"
#include "kit_camera_row.h"
#include "ulvond_camera.h"
#include "wizard/access/read_camera_config.h"
#include "wizard_fixture.h"

namespace pv::wizard::test {
namespace {

class RestartFlowTest : public WizardFlowFixture {
protected:
    RestartFlowTest() {
        runtime.SetAppTitle("Calderin");
        form->show();
        FirstSearchEnded();
    }

    // The one box came: critical, with the program's title, naming `what`.
    void ExpectFailureSaid(const std::string& what) {
        ASSERT_EQ(runtime.Boxes().size(), 1u);
        const auto& box = runtime.Boxes()[0];
        EXPECT_NE(box.prompt.find(what), std::string::npos) << box.prompt;
        EXPECT_EQ(box.style, ui::vbCritical);
        EXPECT_EQ(box.title, "Calderin");
        runtime.ClearRecords();
    }
};

TEST_F(RestartFlowTest, AFailedWriteIsSaidAndTheSummaryPageStays) {
    for (int restart = 0; restart <= 2; ++restart) {
        SCOPED_TRACE("CmdRestart(" + std::to_string(restart) + ")");
        flow->ShowWizardPage(restart + 7);
        cameraWriteOutcome = {"the camera did not take the network settings form"};
        form->CmdRestart(restart).click();
        ExpectFailureSaid("the camera did not take the network settings form");
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(context->window.m_iWizardPage, restart + 7);
    }
    // Restart again, and the camera takes it: the wizard ends.
    cameraWriteOutcome = {};
    cameraWrites = 0;
    form->CmdRestart(2).click();
    EXPECT_EQ(cameraWrites, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(runtime.Boxes().empty());
}

TEST_F(RestartFlowTest, AWriteThatThrowsIsAFailureToo) {
    flow->ShowWizardPage(8);
    flow->SetCameraWrite([]() -> WriteOutcome { throw std::runtime_error("no answer"); });
    form->CmdRestart(1).click();
    ExpectFailureSaid("no answer");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(context->window.m_iWizardPage, 8);
}

TEST_F(RestartFlowTest, AKitCameraThatRefusesTheWriteTwiceKeepsTheWizardOnItsSummary) {
    testkit::HttpServer web;
    testkit::UlvondCameraConfig config;
    config.values = UlvondReplies();
    testkit::UlvondCamera camera(web, config);
    web.route("/getPort.asp",
              {testkit::HttpText("HTTP/1.0 200 OK", {"Content-Type: text/plain"},
                                 "MD-CONTROL-PORT=6000@MD-STREAM-PORT=6001@PLX-SERVER-PORT=" +
                                     std::to_string(camera.packetPort()) + "@")});
    const std::unique_ptr<ImageControlClient> cam = ControlAtSearchRow(3, web.port());
    ASSERT_TRUE(cam);
    context->state.SelectedCamera = 1;
    ReadCameraAccess read{
        *cam,           runtime,           context->messages,
        context->state, context->settings, [] { ADD_FAILURE() << "the camera answers"; }};
    ASSERT_TRUE(ReadCameraConfig(read, ReadMode::ChosenCamera));
    context->settings.IPAddress = "10.1.2.9";
    flow->SetCameraWrite([&] {
        return WriteCameraConfig({*cam, runtime, context->settings, false});
    });
    flow->ShowWizardPage(7);

    camera.refuseNextCommands(2, 24);
    runtime.ClearRecords();
    form->CmdRestart(0).click();
    ExpectFailureSaid("IP address (command 24)");
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(context->window.m_iWizardPage, 7);

    // The camera takes it now.
    form->CmdRestart(0).click();
    EXPECT_TRUE(runtime.Boxes().empty());
    EXPECT_FALSE(form->isVisible());
}

}  // namespace
}  // namespace pv::wizard::test
