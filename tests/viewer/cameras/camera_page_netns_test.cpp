// The camera page's search, add and address change through the real probe
// control, against the kit's cameras in namespace B of a pair the test makes
// (the program runs in namespace A): the search lists the UDP and the
// multicast responders, a proprietary camera found by the search is added
// after its login, and a proprietary and a multicast camera moved to a new
// address are found there by the search that follows.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

#include "camera_page_netns.h"
#include "multicast_camera.h"
#include "viewer/cameras/camera_page.h"
#include "viewer/cameras/frm_change_ip_address.h"
#include "viewer/cameras/frm_login.h"
#include "viewer/core/forms/frm_main.h"
#include "waits.h"

namespace pv::viewer::test {
namespace {

TEST_F(CameraPageNetns, SearchListsTheUdpAndTheMulticastCameras) {
    testkit::DiscoveryCamera porch(UdpCamera("Porch"));
    testkit::MulticastCameraConfig yardConfig;
    yardConfig.netns = pair_.nameB();
    yardConfig.localAddress = pair_.addressB();
    yardConfig.name = "Yard";
    testkit::MulticastCamera yard(yardConfig);
    StartWithRealProbe();
    ASSERT_TRUE(SearchToTheEnd()) << "the search did not end";
    EXPECT_EQ(Names(), (std::vector<std::string>{"Porch", "Yard"}));
    const int porchRow = RowOf("Porch");
    ASSERT_NE(porchRow, 0);
    EXPECT_EQ(CellText(SearchRows(), porchRow, 1), pair_.addressB());
    EXPECT_EQ(CellText(SearchRows(), porchRow, 2), "00 11 22 33 44 55");
    EXPECT_TRUE(PageEnabled());
    EXPECT_FALSE(App().Context().window.CameraJobBusy);
}

TEST_F(CameraPageNetns, ProprietaryCameraMovesAndIsFoundAtItsNewAddress) {
    testkit::DiscoveryCamera porch(UdpCamera("Porch"));
    StartWithRealProbe();
    ASSERT_TRUE(SearchToTheEnd()) << "the first search did not end";
    ASSERT_EQ(Names(), std::vector<std::string>{"Porch"});
    SelectSearchRow(1);
    const std::string moved = "10.213.1.77";
    // The camera has an administrator account: the operator types it and
    // the camera checks it, then chooses the fixed address.
    NextLogin("admin", "secret");
    NextFixedAddress(moved);
    Facade().ChangeDeviceAddress();
    EXPECT_EQ(Runtime().ModalForms(), (std::vector<std::string>{"frmLogin", "frmChangeIPAddress"}));
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    ASSERT_TRUE(window::PumpUntil([&] { return !App().Context().window.m_bSearch; },
                                  2 * testkit::kPatience))
        << "the search after the change did not end";
    EXPECT_EQ(discovery::FormatIPv4(porch.address()), moved);
    ASSERT_EQ(Names(), std::vector<std::string>{"Porch"});
    EXPECT_EQ(CellText(SearchRows(), 1, 1), moved);
    EXPECT_TRUE(PageEnabled());
}

// The multicast road: the camera checks the typed account by multicast
// (a wrong one is refused and asked again), takes the new address and is
// found there by the search that follows.
TEST_F(CameraPageNetns, MulticastCameraMovesAfterItsPasswordCheck) {
    testkit::MulticastCameraConfig config;
    config.netns = pair_.nameB();
    config.localAddress = pair_.addressB();
    config.name = "Yard";
    testkit::MulticastCamera yard(config);
    StartWithRealProbe();
    ASSERT_TRUE(SearchToTheEnd()) << "the first search did not end";
    ASSERT_EQ(Names(), std::vector<std::string>{"Yard"});
    SelectSearchRow(1);
    const std::string moved = "10.213.1.78";
    NextLogin("admin", "wrong");
    NextLogin("admin", "secret");
    Runtime().OnNextModal([&](QDialog& shown) {
        auto& dialog = dynamic_cast<frmChangeIPAddress&>(shown);
        EXPECT_TRUE(dialog.optInputIP->isChecked());
        EXPECT_FALSE(dialog.optDHCP->isHidden());
        dialog.txtIPAddress->setText(QString::fromStdString(moved));
        dialog.cmdOK->click();
    });
    Facade().ChangeDeviceAddress();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(24)});
    ASSERT_TRUE(window::PumpUntil([&] { return !App().Context().window.m_bSearch; },
                                  2 * testkit::kPatience))
        << "the search after the change did not end";
    EXPECT_EQ(discovery::FormatIPv4(yard.address()), moved);
    EXPECT_EQ(yard.lastMode(), 1);
    ASSERT_EQ(Names(), std::vector<std::string>{"Yard"});
    EXPECT_EQ(CellText(SearchRows(), 1, 1), moved);
    EXPECT_TRUE(PageEnabled());
}

// The add road through the real probe control: the camera's configuration
// names an account, so the operator types one; the camera refuses the
// wrong password and takes the right one, and the camera is placed in slot 1
// and started.
TEST_F(CameraPageNetns, ProprietaryCameraFoundBySearchIsAddedAfterItsLogin) {
    testkit::DiscoveryCameraConfig config = UdpCamera("Porch");
    config.wantsPassword = true;
    testkit::DiscoveryCamera porch(config);
    StartWithRealProbe();
    FillCameraList();
    ASSERT_TRUE(SearchToTheEnd()) << "the search did not end";
    ASSERT_EQ(Names(), std::vector<std::string>{"Porch"});
    SelectSearchRow(1);
    NextLogin("admin", "wrong");
    NextLogin("admin", "secret");
    Facade().SearchListMouseUp(1);
    Facade().SearchListDoubleClick();
    ASSERT_TRUE(window::PumpUntil([&] { return State().CamCount == 1 || PageEnabled(); },
                                  2 * testkit::kPatience))
        << "the add did not end";
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(24)});
    ASSERT_EQ(State().CamCount, 1);
    const CameraRecord& camera = State().Cameras(1);
    EXPECT_EQ(camera.IPAddress, pair_.addressB());
    EXPECT_EQ(camera.Port, 8481);
    EXPECT_EQ(camera.Protocol, 0);
    EXPECT_EQ(camera.ServerName, "Porch");
    EXPECT_EQ(camera.UserName, "admin");
    EXPECT_EQ(camera.Password, "secret");
    EXPECT_EQ(CellText(CameraRows(), 1, 3), "00 11 22 33 44 55");
    const std::vector<std::string> calls = CamCalls(1);
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), "Run()") != calls.end());
    EXPECT_TRUE(PageEnabled());
}

}  // namespace
}  // namespace pv::viewer::test
