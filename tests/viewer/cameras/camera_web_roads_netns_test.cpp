// The camera page's roads through the real probe control against the kit's
// cameras in namespace B of a pair the test makes (the program runs in
// namespace A; the cameras' web pages listen on B's addresses): a camera
// added by its typed address ends placed and started, the address change of
// families 1, 4 and 5 writes the new settings to the camera and restarts it,
// and two cameras at addresses of their own are both added from one search.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "camera_page_netns.h"
#include "http_server.h"
#include "imagecontrol/discovery/device_record.h"
#include "viewer/cameras/camera_page.h"
#include "viewer/cameras/frm_change_ip_address.h"
#include "web_admin_camera.h"
#include "web_form_camera.h"

namespace pv::viewer::test {
namespace {

constexpr std::uint16_t kWebCamera = discovery::kWebCameraBits;
constexpr std::uint16_t kFamilyOne = discovery::kFamilyOneBit;
// The extended information's device type of the system-pages family.
constexpr std::uint8_t kSystemPagesType = 3;
// The bytes of an identity record before what a device page repeats.
constexpr std::ptrdiff_t kRecordHeader = 18;

// A kit camera of one family: its datagram identity in namespace B and,
// for the web families, its pages on B's address.
class KitCameraInB {
public:
    KitCameraInB(const testkit::NetnsPair& pair, std::int32_t family)
        : web_(pair.nameB(), pair.addressB()) {
        testkit::DiscoveryCameraConfig config;
        config.netns = pair.nameB();
        config.address = discovery::ParseIPv4(pair.addressB()).address;
        config.name = "Kit" + std::to_string(family);
        config.wantsPassword = false;
        config.cameraWebPort = web_.port();
        config.extendedWebPort = web_.port();
        if (family == 1) {
            config.flags = kFamilyOne;
            admin_.emplace(web_);
        } else if (family == 4 || family == 5) {
            // A web camera that names its administrator account in its
            // extended information.
            config.flags = kWebCamera;
            config.deviceType = family == 5 ? kSystemPagesType : 0;
            config.firstText = "admin";
            config.secondText = "secret";
        }
        udp_.emplace(config);
        if (family == 4 || family == 5) {
            testkit::WebFormCameraConfig pages;
            pages.family = family;
            // Its device page holds the identity its datagrams announce.
            const discovery::Bytes record = udp_->IdentityRecord();
            pages.deviceInfo.assign(record.begin() + kRecordHeader, record.end());
            if (family == 4) {
                pages.network = {{"Policy", "Static"},
                                 {"StaticIp", pair.addressB()},
                                 {"Gateway", "10.213.1.254"},
                                 {"SubnetMask", "255.255.255.0"}};
            } else {
                pages.network = {{"f_IpFrom", "1"}};
                for (const char* name : {"f_Ip", "f_Gateway", "f_Netmask"}) {
                    for (int part = 1; part <= 4; ++part) {
                        pages.network.push_back({name + std::to_string(part), "0"});
                    }
                }
            }
            form_.emplace(web_, pages);
        }
    }
    // No page answers once the camera's parts go.
    ~KitCameraInB() { web_.stop(); }

    testkit::HttpServer& web() { return web_; }
    testkit::DiscoveryCamera& udp() { return *udp_; }
    testkit::WebFormCamera& form() { return *form_; }
    testkit::WebAdminCamera& admin() { return *admin_; }

private:
    testkit::HttpServer web_;
    std::optional<testkit::WebAdminCamera> admin_;
    std::optional<testkit::WebFormCamera> form_;
    std::optional<testkit::DiscoveryCamera> udp_;
};

class CameraWebRoads : public CameraPageNetns {
protected:
    // The request lines the camera's web pages got, for a failure's report.
    static std::string RequestLines(const testkit::HttpServer& web) {
        std::string lines;
        for (const std::string& request : web.requests()) {
            lines += "\n  " + request.substr(0, request.find("\r\n"));
        }
        return lines;
    }

    // The manual tab's Add with the camera's address and port typed.
    bool AddByAddress(const std::string& address, std::uint16_t port) {
        App().Form().ControlAs<QLineEdit>("txtIPAddress").setText(QString::fromStdString(address));
        App().Form().ControlAs<QLineEdit>("txtPort").setText(QString::number(port));
        Facade().AddCamera(1);
        return window::PumpUntil([&] { return State().CamCount == 1 || PageEnabled(); },
                                 2 * testkit::kPatience);
    }
};

// Added by its typed address: the probe finds the camera, its family comes
// from the camera itself, the login dialog asks for the account where the
// camera wants one (a family-4 camera always), the camera checks it over
// its web pages, and the camera is placed in slot 1 and started.
// One family per run: the program starts once per case.
class CameraAddedByAddress : public CameraWebRoads,
                             public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(CameraAddedByAddress, IsPlacedAndStartedAfterItsLogin) {
    const std::int32_t family = GetParam();
    KitCameraInB camera(pair_, family);
    StartWithRealProbe();
    FillCameraList();
    // The family-1 camera's configuration page wants an account, so it
    // cannot be read without one.
    NextLogin("admin", "secret");
    ASSERT_TRUE(AddByAddress(pair_.addressB(), camera.web().port())) << "the add did not end";
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front() << RequestLines(camera.web());
    ASSERT_EQ(State().CamCount, 1);
    const CameraRecord& placed = State().Cameras(1);
    EXPECT_EQ(placed.IPAddress, pair_.addressB());
    EXPECT_EQ(placed.Port, camera.web().port());
    EXPECT_EQ(placed.Protocol, family);
    EXPECT_EQ(placed.ServerName, "Kit" + std::to_string(family));
    EXPECT_EQ(placed.UserName, "admin");
    EXPECT_EQ(placed.Password, "secret");
    EXPECT_EQ(CellText(CameraRows(), 1, 3), "00 11 22 33 44 55");
    const std::vector<std::string> calls = CamCalls(1);
    EXPECT_TRUE(std::find(calls.begin(), calls.end(), "Run()") != calls.end());
    EXPECT_TRUE(PageEnabled());
}

INSTANTIATE_TEST_SUITE_P(Families, CameraAddedByAddress, ::testing::Values(1, 4));

// A typed address where no camera answers: the probe's failure, and the
// page usable again with nothing added.
TEST_F(CameraWebRoads, TypedAddressWithoutCameraIsRefused) {
    StartWithRealProbe();
    FillCameraList();
    ASSERT_TRUE(AddByAddress("10.213.1.99", 80)) << "the add did not end";
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{Message(18)});
    EXPECT_EQ(State().CamCount, 0);
}

// The address change of a family-1 camera (the proprietary road, over its
// datagrams) and of the two web-form families (their pages): each camera
// takes the typed fixed address and restarts, and the search that follows
// runs to its end with the page usable again.
class AddressChange : public CameraWebRoads, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(AddressChange, WritesTheNewAddressAndRestartsTheCamera) {
    const std::string moved = "10.213.1.77";
    const std::int32_t family = GetParam();
    KitCameraInB camera(pair_, family);
    StartWithRealProbe();
    ASSERT_TRUE(SearchToTheEnd()) << "the first search did not end";
    ASSERT_EQ(Names(), std::vector<std::string>{"Kit" + std::to_string(family)});
    SelectSearchRow(1);
    // Each camera names an administrator account, which it checks.
    NextLogin("admin", "secret");
    NextFixedAddress(moved);
    Facade().ChangeDeviceAddress();
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front() << RequestLines(camera.web());
    ASSERT_TRUE(SearchEnded()) << "the search after the change did not end";
    EXPECT_TRUE(PageEnabled());
    if (family == 1) {
        EXPECT_EQ(discovery::FormatIPv4(camera.udp().address()), moved);
        EXPECT_EQ(camera.udp().resets(), 1);
        ASSERT_EQ(Names(), std::vector<std::string>{"Kit1"});
        EXPECT_EQ(CellText(SearchRows(), 1, 1), moved);
    } else if (family == 4) {
        EXPECT_EQ(camera.form().value("Policy"), "Static");
        EXPECT_EQ(camera.form().value("StaticIp"), moved);
        EXPECT_EQ(camera.form().value("Gateway"), "10.213.1.254");
        EXPECT_EQ(camera.form().value("SubnetMask"), "255.255.255.0");
        // The whole configuration write restarts the camera, and so does
        // the change's end.
        EXPECT_GE(camera.form().resets(), 1);
    } else {
        EXPECT_EQ(camera.form().value("f_IpFrom"), "0");
        const std::vector<std::string> parts = {"10", "213", "1", "77"};
        for (int part = 1; part <= 4; ++part) {
            EXPECT_EQ(camera.form().value("f_Ip" + std::to_string(part)), parts[part - 1]);
        }
        EXPECT_EQ(camera.form().value("f_Gateway4"), "254");
        EXPECT_EQ(camera.form().value("f_Netmask1"), "255");
        EXPECT_EQ(camera.form().resets(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(Families, AddressChange, ::testing::Values(1, 4, 5));

// Two cameras of the proprietary datagrams in one namespace, each at an
// address of its own (family 0, and family 1 whose account its web pages on
// port 80 check): both found by one search, each added from its row after
// its login with its own address and the family's port, and the first one
// deleted again, which leaves the second alone in a consistent order.
TEST_F(CameraWebRoads, TwoCamerasFoundBySearchAreAddedAtTheirOwnAddresses) {
    const std::string gateAddress = "10.213.1.3";
    ASSERT_TRUE(pair_.AddAddressB(gateAddress));
    testkit::DiscoveryCameraConfig porchConfig = UdpCamera("Porch");
    porchConfig.ownAddress = true;
    porchConfig.wantsPassword = true;
    testkit::DiscoveryCamera porch(porchConfig);
    testkit::DiscoveryCameraConfig gateConfig = UdpCamera("Gate");
    gateConfig.ownAddress = true;
    gateConfig.address = discovery::ParseIPv4(gateAddress).address;
    gateConfig.mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x66};
    gateConfig.flags = kFamilyOne;
    testkit::DiscoveryCamera gate(gateConfig);
    testkit::HttpServer gatePages(pair_.nameB(), gateAddress, 80);
    testkit::WebAdminCamera gateAdmin(gatePages);
    StartWithRealProbe();
    FillCameraList();
    ASSERT_TRUE(SearchToTheEnd()) << "the search did not end";
    ASSERT_EQ(Names(), (std::vector<std::string>{"Gate", "Porch"}));
    for (const std::string name : {"Porch", "Gate"}) {
        SCOPED_TRACE(name);
        const int before = State().CamCount;
        SelectSearchRow(RowOf(name));
        NextLogin("admin", "secret");
        Facade().SearchListMouseUp(1);
        Facade().SearchListDoubleClick();
        ASSERT_TRUE(window::PumpUntil([&] { return State().CamCount > before || PageEnabled(); },
                                      2 * testkit::kPatience))
            << "the add did not end";
        ASSERT_EQ(State().CamCount, before + 1);
    }
    EXPECT_TRUE(BoxTexts().empty()) << BoxTexts().front();
    struct Placed {
        std::string name, address;
        std::int32_t port, family;
    };
    const Placed expected[] = {{"Porch", pair_.addressB(), 8481, 0}, {"Gate", gateAddress, 80, 1}};
    for (int slot = 1; slot <= 2; ++slot) {
        const Placed& want = expected[slot - 1];
        const CameraRecord& camera = State().Cameras(slot);
        EXPECT_EQ(camera.ServerName, want.name);
        EXPECT_EQ(camera.IPAddress, want.address);
        EXPECT_EQ(camera.Port, want.port);
        EXPECT_EQ(camera.Protocol, want.family);
        EXPECT_EQ(camera.UserName, "admin");
    }
    SelectCameraRow(1);
    Facade().DeleteCamera();
    ASSERT_EQ(State().CamCount, 1);
    EXPECT_EQ(State().Cameras(State().CameraOrder(1)).ServerName, "Gate");
    ExpectConsistentOrder();
}

}  // namespace
}  // namespace pv::viewer::test
