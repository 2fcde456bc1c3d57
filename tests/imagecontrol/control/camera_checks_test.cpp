// The checks a host runs before it shows a camera, against the kit's
// cameras: the broadcast challenge and password check of port 62976 and the
// probe's local test, sent from namespace A of a pair of the test's own to a
// camera in namespace B; and the family-5 configuration read of the four
// system pages on loopback.
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "discovery_camera.h"
#include "http_server.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "netns_pair.h"
#include "test_support.h"
#include "web_admin_camera.h"
#include "web_form_camera.h"

namespace pv::imagecontrol {
namespace {

using dispatch::Text;
using dispatch::Variant;
using testkit::KitFault;
namespace id = dispid;

constexpr uint16_t kChallengeOpcode = 0x0012;
constexpr uint16_t kPasswordOpcode = 0x0013;
constexpr const char* kKitMac = "0.17.34.51.68.85";  // the kit camera's

Variant Str(const std::string& text) {
    return Variant::BStr(Text(text));
}

class CameraChecksTest : public foundation_test::MemberCallsTest {
protected:
    dispatch::IDispatch& MemberTarget() override { return *control; }

    // A family-0 camera in namespace B that wants a password or not.
    void MakeCamera(bool wantsPassword) {
        camera.reset();
        testkit::DiscoveryCameraConfig config;
        config.netns = pair.nameB();
        config.address = discovery::ParseIPv4(pair.addressB()).address;
        config.wantsPassword = wantsPassword;
        for (std::size_t i = 0; i < config.challenge.size(); ++i) {
            config.challenge[i] = static_cast<uint8_t>(0x5A ^ (i * 7));
        }
        challenge = config.challenge;
        camera = std::make_unique<testkit::DiscoveryCamera>(config);
    }
    // The last request the camera got with `opcode`.
    std::vector<uint8_t> LastRequest(uint16_t opcode) const {
        std::vector<uint8_t> last;
        for (const testkit::KitRequest& r : camera->Requests()) {
            if (r.bytes.size() >= 6 && ((r.bytes[4] << 8) | r.bytes[5]) == opcode) {
                last = r.bytes;
            }
        }
        return last;
    }
    discovery::ChallengeTable AuthTable() const {
        return control->records().config->AuthTable.get();
    }

    testkit::NetnsPair pair;
    testkit::ScopedNetns inA{pair.nameA()};
    std::unique_ptr<testkit::DiscoveryCamera> camera;
    discovery::ChallengeTable challenge{};
    std::unique_ptr<ImageServer> control = std::make_unique<ImageServer>(ControlSettings{});
};

TEST_F(CameraChecksTest, TheBroadcastChallengeAndPasswordCheckReachACameraInAnotherNamespace) {
    MakeCamera(true);
    Put(id::MACAddress, Str(kKitMac));

    // Without the camera's challenge the scrambled login cannot be right.
    EXPECT_EQ(Call(id::CheckPasswordBroadcast, {Str("admin"), Str("secret")}).i4(), 2);
    EXPECT_EQ(Call(id::IsRequireAuthenticationBroadcast, {}).i4(), 2);
    EXPECT_EQ(AuthTable(), challenge) << "the challenge table is kept for the check";
    EXPECT_EQ(Call(id::CheckPasswordBroadcast, {Str("admin"), Str("secret")}).i4(), 3);
    EXPECT_EQ(Get(id::UserName).text().str(), "admin");
    EXPECT_EQ(Get(id::Password).text().str(), "secret");
    EXPECT_EQ(Call(id::CheckPasswordBroadcast, {Str("admin"), Str("wrong")}).i4(), 2);
    // The check goes by broadcast, to the camera's MAC, with no address.
    const std::vector<uint8_t> check = LastRequest(kPasswordOpcode);
    ASSERT_EQ(check.size(), 38u);
    EXPECT_EQ(std::vector<uint8_t>(check.begin() + 6, check.begin() + 12),
              (std::vector<uint8_t>{0, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(std::vector<uint8_t>(check.begin() + 12, check.begin() + 18),
              std::vector<uint8_t>(6, 0));

    // A reply for another camera decides at once: no answer.
    camera->InjectFault(KitFault::WrongMac);
    EXPECT_EQ(Call(id::CheckPasswordBroadcast, {Str("admin"), Str("secret")}).i4(), 0);
    camera->InjectFault(KitFault::WrongMac);
    EXPECT_EQ(Call(id::IsRequireAuthenticationBroadcast, {}).i4(), 0);
    // A lost reply is asked again.
    const std::size_t before = camera->RequestsWithOpcode(kChallengeOpcode);
    camera->InjectFault(KitFault::Drop);
    EXPECT_EQ(Call(id::IsRequireAuthenticationBroadcast, {}).i4(), 2);
    EXPECT_EQ(camera->RequestsWithOpcode(kChallengeOpcode, 0), before + 2);

    // A camera without a password.
    MakeCamera(false);
    EXPECT_EQ(Call(id::IsRequireAuthenticationBroadcast, {}).i4(), 3);
}

TEST_F(CameraChecksTest, TheProbesChallengeTellsWhetherTheCameraIsOnTheLocalNetwork) {
    // The camera's web pages answer the probe on A's loopback; its port
    // 62976 answers the local test's broadcast from namespace B.
    testkit::HttpServer web;
    testkit::WebAdminCamera pages(web);
    Put(id::RemoteHost, Str("127.0.0.1"));
    Put(id::RemotePort, Variant::I4(web.port()));
    Put(id::UserName, Str("admin"));
    Put(id::Password, Str("secret"));
    Put(id::MACAddress, Str(kKitMac));
    const struct {
        const char* name;
        bool wantsPassword;
        std::optional<KitFault> fault;
        int16_t local;
    } cases[] = {
        {"a challenge table", true, std::nullopt, -1},
        {"no password needed", false, std::nullopt, -1},
        {"another status", true, KitFault::BadStatus, 0},
        {"a reply for another camera", true, KitFault::WrongMac, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MakeCamera(c.wantsPassword);
        if (c.fault) {
            camera->InjectFault(*c.fault);
        }
        Put(id::LocalCamera, Variant::Bool(c.local == 0 ? -1 : 0));
        EXPECT_EQ(Call(id::ProbeDevice, {Variant::I4(0), Variant::Bool(0)}).i4(), -1);
        EXPECT_EQ(Get(id::LocalCamera).boolean() != 0, c.local != 0);
        EXPECT_EQ(camera->RequestsWithOpcode(kChallengeOpcode), 1u);
        const std::vector<uint8_t> request = LastRequest(kChallengeOpcode);
        ASSERT_EQ(request.size(), 18u);
        EXPECT_EQ(request[16], 0) << "the broadcast challenge sends status 0";
    }
    EXPECT_EQ(AuthTable(), challenge);

    // With newVal set the probe asks no challenge and leaves LocalCamera.
    MakeCamera(true);
    Put(id::LocalCamera, Variant::Bool(0));
    EXPECT_EQ(Call(id::ProbeDevice, {Variant::I4(0), Variant::Bool(-1)}).i4(), -1);
    EXPECT_EQ(camera->RequestsWithOpcode(kChallengeOpcode), 0u);
    EXPECT_EQ(Get(id::LocalCamera).boolean(), 0);
}

TEST(Family5Config, TheReadTakesTheSerialAndTheThreeParameterPages) {
    testkit::HttpServer web;
    testkit::WebFormCameraConfig config;
    config.family = 5;
    config.network = {{"f_IP", "10.5.0.20"}, {"f_Mask", "255.255.255.0"}};
    config.wireless = {{"f_ESSID", "kitnet"}, {"f_Channel", "11"}};
    testkit::WebFormCamera camera(web, config);
    ImageServer control{ControlSettings{}};
    foundation_test::PutMember(control, id::RemoteHost, Str("127.0.0.1"));
    foundation_test::PutMember(control, id::RemotePort, Variant::I4(web.port()));
    foundation_test::PutMember(control, id::Protocol, Variant::I4(5));
    foundation_test::PutMember(control, id::DeviceSerialNo, Str(""));

    EXPECT_EQ(foundation_test::CallMember(control, id::GetConfig, {Variant::I4(0)}).i4(), -1);
    std::vector<std::string> paths;
    for (const testkit::FormRequest& r : camera.requests()) {
        EXPECT_EQ(r.method, "GET") << r.path;
        paths.push_back(r.path);
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"/goform/serial.cgi", "/system_information.cgi",
                                               "/system_network.cgi", "/wireless.cgi"}));
    EXPECT_EQ(foundation_test::GetMember(control, id::DeviceSerialNo).text().str(), "c2VyaWFs")
        << "the serial page's body is the authorization value of later requests";
    const auto value = [&](const char* name) {
        return foundation_test::CallMember(control, id::GetParameterValue, {Str(name)})
            .text()
            .str();
    };
    EXPECT_EQ(value("f_Model"), "KIT");
    EXPECT_EQ(value("f_IP"), "10.5.0.20");
    EXPECT_EQ(value("f_Mask"), "255.255.255.0");
    EXPECT_EQ(value("f_ESSID"), "kitnet");
    EXPECT_EQ(value("f_Channel"), "11");

    // A camera that does not answer: the read fails.
    web.stop();
    EXPECT_EQ(foundation_test::CallMember(control, id::GetConfig, {Variant::I4(0)}).i4(), 0);
}

}  // namespace
}  // namespace pv::imagecontrol
