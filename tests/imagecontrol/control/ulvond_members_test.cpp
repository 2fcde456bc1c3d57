// The Ulvond members called by DISPID as a host calls them, against the
// kit's model-family camera on loopback: the cookie login, the port query
// (two ports, three ports, a 404 page), the logout, the camera name, audio
// on, and the tagged commands (values, status, the access-point list, the
// user id and password) with the camera's faults.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "http_server.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "test_support.h"
#include "ulvond_camera.h"
#include "unanswering_peer.h"

namespace pv::imagecontrol {
namespace {

using dispatch::E_INVALIDARG;
using dispatch::HRESULT;
using dispatch::S_OK;
using dispatch::Text;
using dispatch::Variant;
using testkit::HttpServer;
using testkit::UlvondAccessPointItem;
using testkit::UlvondCamera;
using testkit::UlvondCameraConfig;
namespace id = dispid;

constexpr const char* kCookie = "123456789012345";

Variant UlvondText(const std::string& text) {
    return Variant::BStr(Text(text));
}

class UlvondMembersTest : public foundation_test::MemberCallsTest {
protected:
    dispatch::IDispatch& MemberTarget() override { return *control; }
    // The control aimed at the kit camera's web port and packet port.
    void Target(const HttpServer& web, const UlvondCamera& camera) {
        Put(id::RemoteHost, UlvondText("127.0.0.1"));
        Put(id::RemotePort, Variant::I4(web.port()));
        Put(id::Protocol, Variant::I4(3));
        Put(id::UlvondIPort, Variant::I4(camera.packetPort()));
        Put(id::ConnTimeOut, Variant::I4(3));
        Put(id::TimeOut, Variant::I4(3));
    }
    std::string Value(int32_t command) {
        return Call(id::GetUlvondValue, {Variant::I4(command)}).text().str();
    }
    int32_t Long(dispatch::DispId member) { return Get(member).i4(); }
    std::string TextOf(dispatch::DispId member) { return Get(member).text().str(); }

    std::unique_ptr<ImageServer> control = std::make_unique<ImageServer>(ControlSettings{});
};

// ---- Web forms and pages ----------------------------------------------------

TEST_F(UlvondMembersTest, LoginPortQueryAndLogoutAgainstTheKitCamera) {
    HttpServer web;
    UlvondCamera camera(web);
    Target(web, camera);
    EXPECT_EQ(Call(id::UlvondLogin, {UlvondText("encoded-account"), UlvondText(kCookie)}).i4(), -1);
    EXPECT_EQ(camera.sessions(), std::set<std::string>{kCookie});
    EXPECT_EQ(Call(id::GetUlvondPort, {}).i4(), -1);
    EXPECT_EQ(Long(id::UlvondCPort), 6000);
    EXPECT_EQ(Long(id::UlvondSPort), 6001);
    EXPECT_EQ(Long(id::UlvondIPort), 6100);
    EXPECT_EQ(TextOf(id::UlvondFWVERSION), "1.57.0000.0000(default)");
    EXPECT_EQ(TextOf(id::UlvondMODEL), "VX-NODE8");
    EXPECT_EQ(Call(id::Ulvond_Logout, {UlvondText(kCookie)}).i4(), -1);
    EXPECT_TRUE(camera.sessions().empty());
    EXPECT_EQ(Call(id::Ulvond_Logout, {UlvondText(kCookie)}).i4(), 0) << "already logged out";
}

TEST_F(UlvondMembersTest, RefusedLoginGivesZeroHereAndOneFromLoginCamera) {
    HttpServer web;
    UlvondCamera camera(web);
    Target(web, camera);
    EXPECT_EQ(Call(id::UlvondLogin, {UlvondText("someone-else"), UlvondText(kCookie)}).i4(), 0);
    EXPECT_TRUE(camera.sessions().empty());
    Put(id::UserName, UlvondText("someone-else"));
    Put(id::Password, UlvondText(kCookie));
    EXPECT_EQ(Call(id::LoginCamera, {Variant::Bool(0)}).i4(), 1);
    Put(id::UserName, UlvondText("encoded-account"));
    EXPECT_EQ(Call(id::LoginCamera, {Variant::Bool(0)}).i4(), -1);
    Call(id::UlvondLogin, {Variant::BStr(Text::Null()), UlvondText(kCookie)}, E_INVALIDARG);
}

TEST_F(UlvondMembersTest, PortQueryWithTwoOrThreePortsOrA404Page) {
    struct Row {
        const char* what;
        std::optional<std::string> page;
        int32_t control, stream, server;
        const char* model;
    };
    const Row rows[] = {
        {"two ports", "MD-CONTROL-PORT=6000@MD-STREAM-PORT=6001@", 6000, 6001, 5100, "VX-NODE8"},
        {"three ports and the model",
         "MD-CONTROL-PORT=7000@MD-STREAM-PORT=7001@PLX-SERVER-PORT=7100@MODEL=VX-NODE9", 7000, 7001,
         7100, "VX-NODE9"},
        {"404 page", std::nullopt, 5000, 5001, 5100, "VX-NODE8"},
    };
    for (const Row& row : rows) {
        HttpServer web;
        UlvondCameraConfig config;
        config.portPage = row.page;
        UlvondCamera camera(web, config);
        Target(web, camera);
        Put(id::UlvondCPort, Variant::I4(1));
        EXPECT_EQ(Call(id::GetUlvondPort, {}).i4(), -1) << row.what;
        EXPECT_EQ(Long(id::UlvondCPort), row.control) << row.what;
        EXPECT_EQ(Long(id::UlvondSPort), row.stream) << row.what;
        EXPECT_EQ(Long(id::UlvondIPort), row.server) << row.what;
        EXPECT_EQ(TextOf(id::UlvondFWVERSION), "1.57.0000.0000(default)") << row.what;
        EXPECT_EQ(TextOf(id::UlvondMODEL), row.model) << row.what;
        EXPECT_EQ(web.requests().size(), 1u) << row.what << ": the first accepted reply decides";
    }
}

TEST_F(UlvondMembersTest, PortQueryThatNeverSucceedsChangesNothing) {
    HttpServer web;
    web.setFallback({"HTTP/1.0 500 Internal Error\r\n\r\n"});
    Put(id::RemoteHost, UlvondText("127.0.0.1"));
    Put(id::RemotePort, Variant::I4(web.port()));
    Put(id::UlvondCPort, Variant::I4(4321));
    EXPECT_EQ(Call(id::GetUlvondPort, {}).i4(), 0);
    EXPECT_EQ(web.requests().size(), 3u);
    EXPECT_EQ(Long(id::UlvondCPort), 4321);
    EXPECT_EQ(TextOf(id::UlvondMODEL), "");
}

TEST_F(UlvondMembersTest, CameraNameAndAudioOn) {
    HttpServer web;
    UlvondCamera camera(web);
    Target(web, camera);
    EXPECT_EQ(Call(id::GetUlvondHName, {}).i4(), -1);
    EXPECT_EQ(TextOf(id::UlvondHName), "Front door");
    EXPECT_EQ(Call(id::UlvondAudioON, {UlvondText(kCookie)}).i4(), 0) << "not logged in";
    EXPECT_EQ(Call(id::UlvondLogin, {UlvondText("encoded-account"), UlvondText(kCookie)}).i4(), -1);
    EXPECT_EQ(Call(id::UlvondAudioON, {UlvondText(kCookie)}).i4(), -1);
}

TEST_F(UlvondMembersTest, ProbeOfTheInfoPageAloneKeepsTheFamily) {
    HttpServer web;
    web.route("/getInfo.asp", testkit::Respond("HTTP/1.0 200 OK\r\n\r\nxyzGarden gate"));
    Put(id::RemoteHost, UlvondText("127.0.0.1"));
    Put(id::RemotePort, Variant::I4(web.port()));
    Put(id::Protocol, Variant::I4(1));
    EXPECT_EQ(Call(id::ProbeCameraUlvond, {}).i4(), -1);
    EXPECT_EQ(Long(id::Protocol), 1) << "the family stays";
    Put(id::FoundIndex, Variant::I4(-1));
    EXPECT_EQ(TextOf(id::FoundDeviceName), "Garden gate");
    web.route("/getInfo.asp", testkit::Respond("HTTP/1.0 500 Internal Error\r\n\r\n"));
    EXPECT_EQ(Call(id::ProbeCameraUlvond, {}).i4(), 0);
}

// ---- Tagged commands --------------------------------------------------------

UlvondCameraConfig StatusCamera(uint8_t panTilt, uint8_t wireless) {
    UlvondCameraConfig config;
    std::memcpy(config.status.data(), "Porch", 5);
    const uint8_t mac[] = {0x00, 0x0F, 0x7C, 0xA1, 0xB2, 0xC3};
    const uint8_t ip[] = {10, 1, 2, 3};
    std::memcpy(config.status.data() + 32, mac, 6);
    std::memcpy(config.status.data() + 38, ip, 4);
    config.status[80] = panTilt;
    config.status[81] = wireless;
    config.values[32] = "00-0F-7C-A1-B2-C3";
    return config;
}

TEST_F(UlvondMembersTest, ValuesAndStatusRefreshTheFlagsAndTheCurrentDevice) {
    HttpServer web;
    UlvondCamera camera(web, StatusCamera(1, 1));
    Target(web, camera);
    EXPECT_EQ(Long(id::Wireless_Support), 0) << "no status yet";
    EXPECT_EQ(Value(32), "00-0F-7C-A1-B2-C3");
    EXPECT_EQ(Long(id::longErrCode), -1);
    EXPECT_EQ(Value(83), "");
    EXPECT_EQ(Long(id::Wireless_Support), 1);
    EXPECT_EQ(Long(id::PT_Support), 1);
    Put(id::FoundIndex, Variant::I4(-1));
    EXPECT_EQ(TextOf(id::FoundDeviceName), "Porch");
    EXPECT_EQ(TextOf(id::FoundIPAddress), "10.1.2.3");
    // The web-camera flags and the pan/tilt bit together.
    EXPECT_EQ(Long(id::FoundProp), 0xE7D8);
    const auto packets = camera.packets();
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].substr(0, 10), "Quilmorant");
    EXPECT_EQ(static_cast<uint8_t>(packets[0][16]), 32);
    EXPECT_EQ(packets[0].substr(20), std::string(108, '\0')) << "no data";
}

TEST_F(UlvondMembersTest, PanTiltSupportAsksOnlyAModelFamilyCamera) {
    HttpServer web;
    UlvondCamera camera(web, StatusCamera(1, 0));
    Target(web, camera);
    Put(id::Protocol, Variant::I4(1));
    EXPECT_EQ(Long(id::PT_Support), 0);
    EXPECT_TRUE(camera.packets().empty());
    Put(id::Protocol, Variant::I4(3));
    EXPECT_EQ(Long(id::PT_Support), 1);
    EXPECT_EQ(Long(id::Wireless_Support), 0);
}

TEST_F(UlvondMembersTest, WrongTagsAndRefusalsAreErrors) {
    struct Row {
        const char* what;
        std::string tag;
        uint32_t status;
    };
    const Row rows[] = {
        {"wrong tag", "QUILMORANT", 81},
        {"short tag", "Quil", 81},
        {"status not Q", "Quilmorant", 82},
    };
    for (const Row& row : rows) {
        HttpServer web;
        UlvondCameraConfig config = StatusCamera(1, 1);
        config.tag = row.tag;
        config.replyStatus = row.status;
        UlvondCamera camera(web, config);
        Target(web, camera);
        EXPECT_EQ(Value(32), "ERROR") << row.what;
        EXPECT_EQ(Long(id::longErrCode), -1) << row.what;
        EXPECT_EQ(Value(83), "ERROR") << row.what;
        EXPECT_EQ(Long(id::Wireless_Support), 0) << row.what << ": the status block stays";
        EXPECT_EQ(
            Call(id::SetUlvondValue, {Variant::I4(24), UlvondText("10.0.0.9"), Variant::I4(8)})
                .i4(),
            0)
            << row.what;
    }
}

TEST_F(UlvondMembersTest, AnnouncedLengthPastThePacketReadsOnlyWhatArrived) {
    HttpServer web;
    UlvondCameraConfig config = StatusCamera(0, 0);
    config.announcedValueLength = 100000;
    UlvondCamera camera(web, config);
    Target(web, camera);
    EXPECT_EQ(Value(32), "00-0F-7C-A1-B2-C3");
}

TEST_F(UlvondMembersTest, UnreachableServerPortGivesErrorAndCode12) {
    testkit::UnansweringPeer peer;
    Put(id::RemoteHost, UlvondText("127.0.0.1"));
    Put(id::UlvondIPort, Variant::I4(peer.port()));
    Put(id::ConnTimeOut, Variant::I4(1));
    EXPECT_EQ(Value(32), "ERROR");
    EXPECT_EQ(Long(id::longErrCode), 12);
}

TEST_F(UlvondMembersTest, AccessPointListLongerThanTheTable) {
    HttpServer web;
    UlvondCameraConfig config;
    for (int i = 0; i < 40; ++i) {
        config.accessPoints.push_back({static_cast<uint32_t>(0xA000 + i),
                                       "02:00:00:00:00:" + std::to_string(10 + i),
                                       "net-" + std::to_string(i), static_cast<uint8_t>(1 + i % 13),
                                       3, static_cast<uint8_t>(100 - i), 1});
    }
    UlvondCamera camera(web, config);
    Target(web, camera);
    EXPECT_EQ(Value(95), "32");
    struct Row {
        int32_t put;
        int32_t stored;
        const char* ssid;
    };
    const Row rows[] = {
        {40, 31, "net-31"}, {1, 0, "net-0"},  {32, 31, "net-31"},
        {0, 0, "net-0"},    {-7, 0, "net-0"}, {5, 4, "net-4"},
    };
    for (const Row& row : rows) {
        Put(id::WiFiAPNum, Variant::I4(row.put));
        EXPECT_EQ(Long(id::WiFiAPNum), row.stored) << row.put;
        EXPECT_EQ(TextOf(id::WLSSID), row.ssid) << row.put;
    }
    Put(id::WiFiAPNum, Variant::I4(40));
    EXPECT_EQ(Long(id::WLMagic), 0xA000 + 31);
    EXPECT_EQ(TextOf(id::WLBSSID), "02:00:00:00:00:41");
    EXPECT_EQ(Long(id::WLChannel), 1 + 31 % 13);
    EXPECT_EQ(Long(id::WLEncryptionMode), 3);
    EXPECT_EQ(Long(id::WLSignalStrength), 100 - 31);
    EXPECT_EQ(Long(id::WLBSSMode), 1);
    // -1 reads the multicast wireless information (none here).
    Put(id::WiFiAPNum, Variant::I4(-1));
    EXPECT_EQ(Long(id::WLMagic), 0);
    EXPECT_EQ(TextOf(id::WLBSSID), "");
}

TEST_F(UlvondMembersTest, AccessPointReplyWithAWrongTagEmptiesTheList) {
    HttpServer web;
    UlvondCameraConfig config;
    config.accessPoints.push_back({1, "02:00:00:00:00:01", "one", 6, 0, 50, 1});
    UlvondCamera good(web, config);
    Target(web, good);
    EXPECT_EQ(Value(95), "1");
    config.tag = "Quilmorand";
    UlvondCamera bad(web, config);
    Put(id::UlvondIPort, Variant::I4(bad.packetPort()));
    EXPECT_EQ(Value(95), "0");
    Put(id::WiFiAPNum, Variant::I4(1));
    EXPECT_EQ(Long(id::WiFiAPNum), -1) << "the list is empty";
}

TEST_F(UlvondMembersTest, AccessPointCountBoundedByTheItemsThatArrived) {
    HttpServer web;
    UlvondCameraConfig config;
    config.accessPoints.push_back({1, "02:00:00:00:00:01", "one", 6, 0, 50, 1});
    config.accessPoints.push_back({2, "02:00:00:00:00:02", "two", 11, 0, 40, 1});
    config.announcedAccessPoints = 30;
    UlvondCamera camera(web, config);
    Target(web, camera);
    EXPECT_EQ(Value(95), "2");
    Put(id::WiFiAPNum, Variant::I4(30));
    EXPECT_EQ(TextOf(id::WLSSID), "two");
}

TEST_F(UlvondMembersTest, SetValueSendsOnlyWhatTheTextHolds) {
    HttpServer web;
    UlvondCamera camera(web, StatusCamera(0, 0));
    Target(web, camera);
    // The host's length passes the text: the rest of the field goes out zero.
    EXPECT_EQ(Call(id::SetUlvondValue, {Variant::I4(52), UlvondText("lab"), Variant::I4(64)}).i4(),
              -1);
    EXPECT_EQ(Call(id::SetUlvondValue, {Variant::I4(24), Variant::I4(1234), Variant::I4(2)}).i4(),
              -1);
    EXPECT_EQ(
        Call(id::SetUlvondValue, {Variant::I4(16), UlvondText("abcdef"), Variant::I4(6)}).i4(), -1);
    const auto packets = camera.packets();
    ASSERT_EQ(packets.size(), 3u);
    EXPECT_EQ(packets[0].substr(20), "lab" + std::string(105, '\0'));
    EXPECT_EQ(packets[1].substr(20), "12" + std::string(106, '\0'));
    EXPECT_EQ(packets[2].substr(20),
              std::string("\x06\0\0\0", 4) + "abcdef" + std::string(98, '\0'));
}

TEST_F(UlvondMembersTest, UserIdAndPasswordPackets) {
    HttpServer web;
    UlvondCamera camera(web);
    Target(web, camera);
    EXPECT_EQ(Call(id::SetUlvondIDPWD, {UlvondText("admin"), UlvondText("s3cret")}).i4(), -1);
    EXPECT_EQ(Call(id::chkUlvondIDPWD, {UlvondText("admin"), UlvondText("s3cret")}).i4(), -1);
    EXPECT_EQ(Call(id::chkUlvondIDPWD, {UlvondText("nobody"), UlvondText("s3cret")}).i4(), 0);
    Call(id::SetUlvondIDPWD, {Variant::BStr(Text::Null()), UlvondText("x")}, E_INVALIDARG);
    Call(id::chkUlvondIDPWD, {Variant::BStr(Text::Null()), UlvondText("x")}, E_INVALIDARG);
    const auto packets = camera.packets();
    ASSERT_EQ(packets.size(), 3u);
    std::string pair(108, '\0');
    pair.replace(0, 5, "admin");
    pair.replace(64, 6, "s3cret");
    EXPECT_EQ(packets[0].substr(20), pair);
    // The check carries the user id only, in the camera's format.
    EXPECT_EQ(packets[1].substr(20), "admin" + std::string(103, '\0'));
    // So an accepted check proves no password: the login of the family goes
    // by the web form, which this camera refuses for a wrong account.
    Put(id::UserName, UlvondText("admin"));
    Put(id::Password, UlvondText(kCookie));
    EXPECT_EQ(Call(id::LoginCamera, {Variant::Bool(0)}).i4(), 1);
}

}  // namespace
}  // namespace pv::imagecontrol
