// Reading a camera through the real image control against the kit's cameras,
// one per family: a family-0 camera of UDP port 62976 inside a namespace the
// test makes, the Ulvond camera's web pages and tagged packets, and the two
// web-form families' configuration pages on loopback. The search row the read
// starts from is given by the test (the search itself is tested elsewhere);
// every other call goes to the control and from it to the camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app_environment.h"
#include "camera_tables.h"
#include "discovery_camera.h"
#include "http_server.h"
#include "imagecontrol/control/iimage_members.h"
#include "kit_camera_row.h"
#include "netns_pair.h"
#include "platform/dispatch/control_factory.h"
#include "platform/dispatch/registry.h"
#include "read_setup.h"
#include "settings_fields.h"
#include "ulvond_camera.h"
#include "wizard/access/read_camera_config.h"

namespace pv::wizard {
namespace {

using test::ExpectFields;
using test::FieldValues;

using dispatch::Variant;
using testkit::HttpResponse;
using testkit::HttpServer;
using testkit::HttpText;

using KitCameraReadTest = test::KitCameraRowSetUp;

// ---- Family 0: the configuration block in UDP pages ------------------------

using test::BlockImage;

TEST_F(KitCameraReadTest, BlockCamerasWithWirelessOverUdp) {
    BlockImage block;
    block.Long(40, 1u << 29);  // wireless interface present
    block.Word(160, 0x0001);   // fixed address
    block.Text(140, "admin");
    block.Text(152, "pw");
    block.Address(162, {10, 213, 1, 2});
    block.Address(166, {255, 255, 255, 0});
    block.Address(170, {10, 213, 1, 254});
    block.Address(174, {10, 213, 1, 53});
    block.Address(178, {0, 0, 0, 0});
    block.Word(2320, 2);
    block.Text(2322, "kitnet");
    block.Word(2358, 11);
    block.Word(2360, 0x8000 | 0x0400 | 0x0200 | 13);  // WEP on, default key 3, ASCII, 13 bytes
    block.Text(2362, "thirteen-key1");
    block.Long(2376, 0x0D0D0D);
    block.Text(2380, "thirteen-key2");
    block.Text(2408, "thirteen-key4");
    block.Word(2436, 0x0001);
    block.Text(2438, "pre-shared");
    block.Word(3866, 1);

    testkit::NetnsPair pair;
    testkit::ScopedNetns inside(pair.nameA());
    testkit::DiscoveryCameraConfig config;
    config.netns = pair.nameA();
    testkit::DiscoveryCamera camera(config);
    camera.setConfigBlock(block.bytes());

    // Family 1 cameras keep the same block and are read the same way.
    for (const std::int32_t family : {0, 1}) {
        SCOPED_TRACE(family);
        settings = {};
        runtime.ClearRecords();
        ASSERT_TRUE(ReadRow(family, 80));
        ExpectNothingShown();
        ExpectFields(settings, {{"Protocol", std::to_string(family)},
                                {"DeviceName", "Kit camera"},
                                {"AddressPolicy", "True"},
                                {"IPAddress", "10.213.1.2"},
                                {"SubnetMask", "255.255.255.0"},
                                {"DefaultGateway", "10.213.1.254"},
                                {"MacAddress", "0.17.34.51.68.85"},
                                {"AdminID", "admin"},
                                {"AdminPassword", "pw"},
                                {"PrimaryDNS", "10.213.1.53"},
                                {"SecondaryDNS", "0.0.0.0"},
                                {"WirelessSupport", "True"},
                                {"ConnectionMode", "2"},
                                {"SSID", "kitnet"},
                                {"Channel", "11"},
                                {"WpaCapable", "-1"},
                                {"PreSharedKey", "pre-shared"},
                                {"KeyFormat", "1"},  // ASCII on the newer pages
                                {"SecurityMode", "1"},
                                {"EncryptionMode", "1"},  // four keys of 13 bytes
                                {"DefaultKey", "3"},
                                {"Authentication", "1"},
                                {"WepKey1", "thirteen-key1"},
                                {"WepKey2", "thirteen-key2"},
                                {"WepKey3", ""},
                                {"WepKey4", "thirteen-key4"}});
        EXPECT_EQ(cam->Protocol(), 0);
        EXPECT_EQ(cam->RemotePort(), 8481);
        EXPECT_EQ(cam->RemoteHost(), "127.0.0.1");
    }
}

// ---- Family 3: tagged commands --------------------------------------------

TEST_F(KitCameraReadTest, UlvondCameraAnswersEveryCommand) {
    HttpServer web;
    testkit::UlvondCameraConfig config;
    config.status[81] = 1;  // a wireless interface
    config.values = test::UlvondReplies();
    config.values[73] = "";  // no default key
    testkit::UlvondCamera camera(web, config);
    // The port page names the camera's packet port as its server port.
    web.route("/getPort.asp",
              {HttpText("HTTP/1.0 200 OK", {"Content-Type: text/plain"},
                        "MD-CONTROL-PORT=6000@MD-STREAM-PORT=6001@PLX-SERVER-PORT=" +
                            std::to_string(camera.packetPort()) + "@")});

    ASSERT_TRUE(ReadRow(3, web.port()));
    ExpectNothingShown();
    FieldValues expected = test::kUlvondFields;
    // An empty default key reads as none.
    std::ranges::find(expected, "DefaultKey", &FieldValues::value_type::first)->second = "0";
    ExpectFields(settings, expected);
    EXPECT_EQ(camera.packets().size(), 23u);
    EXPECT_EQ(cam->RemotePort(), web.port());
}

// ---- Families 4 and 5: configuration pages -------------------------------

HttpResponse Page(const std::string& body) {
    return {HttpText("HTTP/1.0 200 OK", {}, body)};
}

TEST_F(KitCameraReadTest, GoformCameraFromItsConfigurationPage) {
    HttpServer web;
    web.route("/goform/serial", Page("c2VyaWFs"));
    web.route("/cgi-bin/devinfo.cgi", Page(std::string(228, '\0')));
    web.route("/cgi-bin/config.cgi",
              Page("[Network]\r\nPolicy=1\r\nStaticIp=10.4.0.9\r\nGateway=10.4.0.1\r\n"
                   "SubnetMask=255.255.0.0\r\nSecond=10.4.0.3\r\n[Wireless]\r\nWlanEnabled=1\r\n"
                   "Mode=1\r\nESSID=kitnet\r\nChannel=0\r\nEncryption=2\r\nKey=a2l0LWtleQ==\r\n"
                   "KeyFormat=1\r\n"));
    ASSERT_TRUE(ReadRow(4, web.port()));
    ExpectNothingShown();
    ExpectFields(settings, {{"DeviceName", "Kit camera"},
                            {"AddressPolicy", "1"},
                            {"IPAddress", "10.4.0.9"},
                            {"DefaultGateway", "10.4.0.1"},
                            {"SubnetMask", "255.255.0.0"},
                            {"PrimaryDNS", ""},  // the page has no primary name server
                            {"SecondaryDNS", "10.4.0.3"},
                            {"WirelessSupport", "1"},
                            {"ConnectionMode", "1"},
                            {"SSID", "kitnet"},
                            {"Channel", "1"},
                            {"EncryptionMode", "2"},
                            {"WepKey1", "kit-key"},
                            {"KeyFormat", "1"}});
    EXPECT_EQ(cam->Protocol(), 4);
    EXPECT_EQ(cam->RemotePort(), web.port());
}

TEST_F(KitCameraReadTest, SystemPagesCameraFromItsNetworkAndWirelessPages) {
    HttpServer web;
    web.route("/goform/serial.cgi", Page("c2VyaWFs"));
    web.route("/system_information.cgi", Page("f_Model=KIT\r\n"));
    web.route("/system_network.cgi", Page(test::PageBody(test::kSystemNetworkPage)));
    web.route("/wireless.cgi", Page(test::PageBody(test::kSystemWirelessPage)));
    ASSERT_TRUE(ReadRow(5, web.port()));
    ExpectNothingShown();
    ExpectFields(settings, test::kSystemPagesFields);
    EXPECT_EQ(cam->Protocol(), 5);
}

TEST_F(KitCameraReadTest, WebCameraWhosePagesFailGetsTheRepairChoice) {
    HttpServer web;
    web.setFallback({"HTTP/1.0 500 Internal Error\r\n\r\n"});
    for (const std::int32_t family : {4, 5}) {
        SCOPED_TRACE(family);
        repairChoicesShown = 0;
        EXPECT_FALSE(ReadRow(family, web.port()));
        EXPECT_EQ(repairChoicesShown, 1);
        EXPECT_TRUE(runtime.Boxes().empty());
    }
}

TEST_F(KitCameraReadTest, WebCameraPageWithoutAGuardedValueShowsTheFailure) {
    HttpServer web;
    web.route("/goform/serial.cgi", Page("c2VyaWFs"));
    web.route("/system_information.cgi", Page("f_Model=KIT\r\n"));
    web.route("/system_network.cgi", Page("f_IpFrom=1\r\n"));
    web.route("/wireless.cgi", Page("f_WlanExist=0\r\n"));
    EXPECT_FALSE(ReadRow(5, web.port()));
    ExpectFailureBox("127.0.0.1");
    EXPECT_EQ(settings.IPAddress, "127.0.0.1") << "the address of the search answer";
}
}  // namespace
}  // namespace pv::wizard
