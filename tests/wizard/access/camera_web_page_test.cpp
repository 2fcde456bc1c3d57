// Opening the chosen camera's web page: the chosen row becomes the wizard's
// camera, the page opens only for a camera that answers, and the address
// always names the port.
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app_environment.h"
#include "wizard/access/camera_web_page.h"
#include "wizard_access_fixture.h"

namespace pv::wizard {
namespace {

using dispatch::Variant;

// The port is written even when it is 80, the usual one for http. Spaces are cut from each part
// before joining, since one left inside would break the address.
TEST(CameraWebAddress, AlwaysWritesThePortAndTrimsBothParts) {
    EXPECT_EQ(CameraWebAddress("192.168.1.20", "80"), "http://192.168.1.20:80");
    EXPECT_EQ(CameraWebAddress(" 10.0.0.7 ", " 8080 "), "http://10.0.0.7:8080");
}

class CameraWebPageTest : public kit::WizardAccessTest {
protected:
    void SetUp() override {
        // Three rows let the tests pick different ones. The control answers the same found values
        // for every row, so a test tells the rows apart by FoundIndex and SelectedCamera.
        for (int i = 0; i < 3; ++i) {
            list.AddRow(i);
        }
        Answer(*camFake, "FoundIPAddress", Variant::BStr(dispatch::Text("10.213.1.3")));
        Answer(*camFake, "FoundMACAddress", Variant::BStr(dispatch::Text("0.17.34.51.68.85")));
        Answer(*camFake, "FoundProtocol", Variant::I4(4));
        Answer(*camFake, "FoundWebPort", Variant::I4(80));
    }

    // Ping and browser are replaced by lambdas that note the address they get. They capture this,
    // so the returned access must not outlive the fixture, and a change to answers takes effect
    // even after this call.
    CameraWebPageAccess Access() {
        return {runtime,
                cam,
                list,
                state,
                settings,
                messages,
                [this](const std::string& address) {
                    pinged.push_back(address);
                    return answers;
                },
                [this](const std::string& address) { opened.push_back(address); }};
    }

    ui::ListPanel list;
    bool answers = true;
    std::vector<std::string> pinged;
    std::vector<std::string> opened;
};

// Rows count from 0 and SelectedCamera from 1, so row 2 becomes camera 3, while FoundIndex is
// given the row itself, 2.
TEST_F(CameraWebPageTest, OpensTheChosenCameraAtItsWebPort) {
    list.SetSelectedRow(2);
    CameraWebPageAccess access = Access();
    OpenCameraWebPage(access);
    EXPECT_EQ(state.SelectedCamera, 3);
    const auto indexes = camFake->CallsTo("FoundIndex");
    // An assertion that ends the test is needed here, because the next line reads the first
    // element.
    ASSERT_EQ(indexes.size(), 1u);
    EXPECT_EQ(indexes[0].args.at(0).i4(), 2);
    EXPECT_EQ(camFake->CallsTo("RemoteHost").at(0).args.at(0).text().str(), "10.213.1.3");
    EXPECT_EQ(camFake->CallsTo("MACAddress").at(0).args.at(0).text().str(), "0.17.34.51.68.85");
    EXPECT_EQ(camFake->CallsTo("Protocol").at(0).args.at(0).i4(), 4);
    EXPECT_EQ(settings.IPAddress, "10.213.1.3");
    // The control gives the port as the number 80, and the settings keep it as text.
    EXPECT_EQ(settings.WebPort, "80");
    EXPECT_EQ(pinged, std::vector<std::string>{"10.213.1.3"});
    EXPECT_EQ(opened, std::vector<std::string>{"http://10.213.1.3:80"});
    EXPECT_TRUE(runtime.Boxes().empty());
}

// The choice is stored before the ping. A silent camera therefore still leaves SelectedCamera at 1
// and its address in the settings; only the page is held back.
TEST_F(CameraWebPageTest, ACameraThatDoesNotAnswerOpensNothingButIsChosen) {
    answers = false;
    list.SetSelectedRow(0);
    CameraWebPageAccess access = Access();
    OpenCameraWebPage(access);
    ASSERT_EQ(runtime.Boxes().size(), 1u);
    EXPECT_EQ(runtime.Boxes()[0].prompt, "Msg(25)");
    EXPECT_EQ(runtime.Boxes()[0].style, ui::vbCritical);
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(state.SelectedCamera, 1);
    EXPECT_EQ(settings.IPAddress, "10.213.1.3");
}

// Row -1 means no selection. The step must end before its first call to the control, and
// SelectedCamera stays 0, the value for no camera.
TEST_F(CameraWebPageTest, WithoutASelectedRowNothingHappens) {
    list.SetSelectedRow(-1);
    CameraWebPageAccess access = Access();
    OpenCameraWebPage(access);
    EXPECT_EQ(state.SelectedCamera, 0);
    EXPECT_TRUE(camFake->Calls().empty());
    EXPECT_TRUE(pinged.empty());
    EXPECT_TRUE(runtime.Boxes().empty());
}

TEST_F(CameraWebPageTest, AFailedControlCallShowsItsNumberAndEndsTheStep) {
    // The failure strikes while the found values are being read, after the row was accepted but
    // before the ping.
    camFake->SetFailure(kit::ImageMember("FoundWebPort"), dispatch::E_FAIL);
    list.SetSelectedRow(1);
    CameraWebPageAccess access = Access();
    OpenCameraWebPage(access);
    ASSERT_EQ(runtime.Boxes().size(), 1u);
    // The box starts with the error number in decimal and a space, and names the failed member
    // further on.
    EXPECT_TRUE(runtime.Boxes()[0].prompt.starts_with(std::to_string(dispatch::E_FAIL) + " "))
        << runtime.Boxes()[0].prompt;
    EXPECT_NE(runtime.Boxes()[0].prompt.find("FoundWebPort"), std::string::npos);
    EXPECT_TRUE(pinged.empty());
    EXPECT_TRUE(opened.empty());
}

TEST_F(CameraWebPageTest, ADoubleClickOnARowOpensItsPage) {
    CameraWebPageAccess access = Access();
    OpenOnDoubleClick(list, [&access] { OpenCameraWebPage(access); });
    // The signal belongs to the Qt tree behind the list. The cast gives null for any other widget,
    // and the assertion stops the test before it is used.
    auto* tree = qobject_cast<QTreeWidget*>(list.Widget());
    ASSERT_NE(tree, nullptr);
    // Emitting the signal selects nothing, and the step takes its row from the list's selection.
    // Without this line the double click would find no row chosen.
    list.SetSelectedRow(1);
    emit tree->itemDoubleClicked(tree->topLevelItem(1), 0);
    EXPECT_EQ(opened, std::vector<std::string>{"http://10.213.1.3:80"});
    EXPECT_EQ(state.SelectedCamera, 2);
}

}  // namespace
}  // namespace pv::wizard
