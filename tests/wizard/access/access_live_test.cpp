// The wizard's camera access against the kit's cameras through the real
// image control, created by ProgID through the class registry: the search
// list fills from a UDP and a multicast camera inside a namespace pair of
// the test's own, the family-0 login is judged by the camera against a
// fresh challenge, and the web-form login of families 4 and 5 by loopback
// login pages that check the Basic credentials.
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "app_environment.h"
#include "discovery_camera.h"
#include "http_server.h"
#include "kit_base64.h"
#include "multicast_camera.h"
#include "netns_pair.h"
#include "platform/dispatch/control_factory.h"
#include "platform/dispatch/registry.h"
#include "platform/ui/fake_runtime.h"
#include "platform/window/window.h"
#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"
#include "ulvond_camera.h"
#include "waits.h"
#include "wizard/access/administrator_login.h"
#include "wizard/access/search_list.h"
#include "wizard_access_fixture.h"

namespace pv::wizard {
namespace {

using dispatch::Variant;

// The factory lives only for this call; the shared pointer keeps the control. A failed creation is
// an EXPECT because ASSERT cannot be used in a function that returns a value, so the test goes on
// with whatever is in `control`.
std::shared_ptr<dispatch::Control> MakeRealControl(std::string_view progId) {
    dispatch::RegistryControlFactory factory(dispatch::DefaultRegistryPath().path);
    std::shared_ptr<dispatch::Control> control;
    EXPECT_EQ(factory.Create(progId, control), dispatch::S_OK) << progId;
    return control;
}

// Hands the control's search events to the list, as the window's router does.
class SearchEvents : public dispatch::IEventSink {
public:
    // Keeps only a reference, so the sink must be unadvised before the list goes.
    explicit SearchEvents(SearchList& search) : search_(search) {}
    dispatch::HRESULT OnEvent(dispatch::DispId id, std::span<const Variant> args) override {
        // The argument list is checked before args[0] is read, so an image event without arguments
        // is passed over.
        if (id == kGetImageEvent && !args.empty()) {
            search_.OnImageEvent(args[0].i4());
        } else if (id == kEndSearchDevice) {
            // Counted after the list has handled the end, so a test that waits for `ends` finds
            // the list already finished.
            search_.OnEndSearch();
            ++ends;
        }
        return dispatch::S_OK;
    }
    int ends = 0;

private:
    SearchList& search_;
};

// A UDP camera at the pair's second address, inside its namespace.
testkit::DiscoveryCameraConfig UdpCameraOfPair(const testkit::NetnsPair& pair) {
    testkit::DiscoveryCameraConfig config;
    config.netns = pair.nameB();
    config.address = discovery::ParseIPv4(pair.addressB()).address;
    config.name = "Door";
    return config;
}

TEST(WizardAccessLive, TheSearchListShowsAUdpAndAMulticastCamera) {
    testkit::NetnsPair pair;
    // The test's thread enters namespace A before a camera or control is made, since a socket
    // belongs to the network namespace its thread is in when it is opened. The cameras get
    // namespace B by name, so the search has to cross the pair.
    testkit::ScopedNetns inA(pair.nameA());
    testkit::DiscoveryCamera udp(UdpCameraOfPair(pair));
    testkit::MulticastCameraConfig mcConfig;
    mcConfig.netns = pair.nameB();
    mcConfig.localAddress = pair.addressB();
    mcConfig.address = {10, 213, 1, 3};
    mcConfig.name = "Gate";
    testkit::MulticastCamera multicast(mcConfig);

    ui::FakeRuntime runtime;
    ImageControlClient cam(MakeRealControl(kImageControlProgId));
    ui::ListPanel list;
    QPushButton banner;
    std::int32_t foundCount = 0;
    bool firstSearch = false;
    SearchList search(runtime, cam, list, banner, foundCount, firstSearch);
    auto events = std::make_shared<SearchEvents>(search);
    const std::uint32_t cookie = cam.Control().events().Advise(events);

    search.StartFirstSearch();
    // The search ends by an event, not by a return value, so the test pumps messages until the
    // sink has counted one end or twice the kit's patience is over.
    ASSERT_TRUE(window::PumpUntil([&] { return events->ends > 0; }, 2 * testkit::kPatience));
    EXPECT_FALSE(firstSearch);
    EXPECT_TRUE(banner.isHidden());
    EXPECT_EQ(runtime.Pointer(), ui::PointerShape::Default);
    ASSERT_EQ(list.RowCount(), 2);
    std::vector<std::vector<std::string>> rows;
    for (int row = 0; row < 2; ++row) {
        rows.push_back(
            {list.Cell(row, 0), list.Cell(row, 1), list.Cell(row, 2), list.Cell(row, 3)});
    }
    // The cameras may answer in either order. Sorting compares the first cell, the MAC address,
    // first: " 00 0A" comes before " 00 11", so Gate is rows[0] and Door rows[1].
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{" 00 0A 0B 0C 0D 0E", " 10.213.1.3", "ok", " Gate"}));
    EXPECT_EQ(rows[1], (std::vector<std::string>{" 00 11 22 33 44 55", " " + pair.addressB(), "ok",
                                                 " Door"}));
    // The control is declared before the list and so is destroyed after it; unadvising here keeps
    // a late event from reaching a list that is gone.
    cam.Control().events().Unadvise(cookie);
}

TEST(WizardAccessLive, FamilyZeroLoginIsJudgedByTheCameraAgainstAFreshChallenge) {
    testkit::NetnsPair pair;
    testkit::ScopedNetns inA(pair.nameA());
    testkit::DiscoveryCameraConfig config = UdpCameraOfPair(pair);
    config.challenge[0] = 0x5A;
    testkit::DiscoveryCamera camera(config);

    ImageControlClient cam(MakeRealControl(kImageControlProgId));
    ImageControlClient camWeb(MakeRealControl(kImageControlProgId));
    ZelViewerClient zelViewer(MakeRealControl(kZelViewerProgId));
    // The login is given no address of its own: it reaches the camera through `cam`, so these are
    // set first.
    cam.RemoteHost(pair.addressB());
    cam.Protocol(0);
    cam.MACAddress(discovery::FormatMac(config.mac));
    CameraSettings settings;
    AdminLoginAccess access{cam, camWeb, zelViewer, settings};
    // The wrong password goes first, while the settings are still empty: an AdminID that stays
    // empty shows that a refused login stores no ID. The accepted one then writes ID and password.
    EXPECT_EQ(LoginAdministrator(access, "admin", "wrong"), AdminLoginOutcome::Refused);
    EXPECT_EQ(settings.AdminID, "");
    EXPECT_EQ(LoginAdministrator(access, "admin", "secret"), AdminLoginOutcome::Accepted);
    EXPECT_EQ(settings.AdminID, "admin");
    EXPECT_EQ(settings.AdminPassword, "secret");
}

// A login page of a web-form camera: the Basic credentials decide the reply.
void ServeLoginPage(testkit::HttpServer& server, const std::string& target,
                    const std::string& accepted, const std::string& refused) {
    server.handle(target, [accepted, refused](const std::string& request) {
        // The line end belongs to the match. "admin:secret" is 12 bytes and gives 16 Base64
        // characters without padding, so a longer password such as "secret1" would begin with the
        // same 16; with the line end it does not match.
        const bool good =
            request.find("Authorization: Basic " + testkit::KitBase64("admin:secret") + "\r\n") !=
            std::string::npos;
        // A refusal is a 200 too; only the body tells the two apart, so the login has to read it.
        return testkit::Respond(
            testkit::HttpText("HTTP/1.0 200 OK", {}, good ? accepted : refused));
    });
}

TEST(WizardAccessLive, WebFormLoginsAreJudgedByTheCamerasLoginPage) {
    // The refusing bodies still say User=1 or login=1, so those lines alone must not let anyone
    // in. Family 4 is accepted by Administrator=1 but family 5 by group=0, so a zero means
    // opposite things in the two.
    const struct {
        std::int32_t family;
        const char* target;
        const char* accepted;
        const char* refused;
    } cases[] = {
        {4, "/goform/login", "User=1\r\nAdministrator=1\r\n", "User=1\r\nAdministrator=0\r\n"},
        {5, "/login.cgi", "login=1\r\ngroup=0\r\n", "login=1\r\ngroup=1\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.family);
        testkit::HttpServer server;
        ServeLoginPage(server, c.target, c.accepted, c.refused);
        ImageControlClient cam(MakeRealControl(kImageControlProgId));
        ImageControlClient camWeb(MakeRealControl(kImageControlProgId));
        ZelViewerClient zelViewer(MakeRealControl(kZelViewerProgId));
        cam.RemoteHost(testkit::HttpServer::kHost);
        // The web port as the camera's search answer gives it.
        ASSERT_EQ(dispatch::PutProperty(cam.Control(), kit::ImageMember("RemoteWebPort"),
                                        Variant::I4(server.port())),
                  dispatch::S_OK);
        CameraSettings settings;
        settings.Protocol = c.family;
        AdminLoginAccess access{cam, camWeb, zelViewer, settings};
        EXPECT_EQ(LoginAdministrator(access, "admin", "wrong"), AdminLoginOutcome::Refused);
        EXPECT_EQ(LoginAdministrator(access, "guest", "secret"), AdminLoginOutcome::Refused);
        EXPECT_EQ(settings.AdminID, "");
        EXPECT_EQ(LoginAdministrator(access, "admin", "secret"), AdminLoginOutcome::Accepted);
        EXPECT_EQ(settings.AdminID, "admin");
        // One request for each of the three attempts: a refused login is not repeated, and an
        // accepted one needs no second page.
        EXPECT_EQ(server.requests().size(), 3u);
    }
    // A camera that does not answer refuses.
    testkit::HttpServer silent;
    // The port is read while the server runs and is then given up, so it is a number at which the
    // server no longer listens.
    const std::uint16_t closedPort = silent.port();
    silent.stop();
    ImageControlClient cam(MakeRealControl(kImageControlProgId));
    ImageControlClient camWeb(MakeRealControl(kImageControlProgId));
    ZelViewerClient zelViewer(MakeRealControl(kZelViewerProgId));
    cam.RemoteHost(testkit::HttpServer::kHost);
    ASSERT_EQ(dispatch::PutProperty(cam.Control(), kit::ImageMember("RemoteWebPort"),
                                    Variant::I4(closedPort)),
              dispatch::S_OK);
    CameraSettings settings;
    settings.Protocol = 4;
    AdminLoginAccess access{cam, camWeb, zelViewer, settings};
    EXPECT_EQ(LoginAdministrator(access, "admin", "secret"), AdminLoginOutcome::Refused);
}

// The Ulvond login page accepts only the viewer control's token of the right
// account, and keeps the cookie the login sent as the session.
TEST(WizardAccessLive, UlvondLoginIsJudgedByTheCameraAndKeepsItsCookie) {
    ZelViewerClient encoder(MakeRealControl(kZelViewerProgId));
    encoder.SetID("admin");
    encoder.SetPwd("secret");
    testkit::UlvondCameraConfig config;
    // The viewer control itself makes the token for the right account, and the camera is given its
    // URL-encoded form. UrlEncode works on UTF-16, hence the conversions there and back. The token
    // must be ready before the camera is built from `config`.
    config.login = common::Utf16ToUtf8(common::UrlEncode(common::Utf8ToUtf16(encoder.encode())));
    testkit::HttpServer web;
    testkit::UlvondCamera camera(web, config);

    ImageControlClient cam(MakeRealControl(kImageControlProgId));
    ImageControlClient camWeb(MakeRealControl(kImageControlProgId));
    ZelViewerClient zelViewer(MakeRealControl(kZelViewerProgId));
    cam.RemoteHost(testkit::HttpServer::kHost);
    cam.Protocol(3);
    ASSERT_EQ(dispatch::PutProperty(cam.Control(), kit::ImageMember("RemoteWebPort"),
                                    Variant::I4(web.port())),
              dispatch::S_OK);
    CameraSettings settings;
    settings.Protocol = 3;
    AdminLoginAccess access{cam, camWeb, zelViewer, settings};
    EXPECT_EQ(LoginAdministrator(access, "admin", "wrong"), AdminLoginOutcome::Refused);
    // A refused login must not leave a session, so the single session found after the next login
    // belongs to the accepted one.
    EXPECT_TRUE(camera.sessions().empty());
    EXPECT_EQ(LoginAdministrator(access, "admin", "secret"), AdminLoginOutcome::Accepted);
    const std::set<std::string> sessions = camera.sessions();
    ASSERT_EQ(sessions.size(), 1u);
    const std::string& cookie = *sessions.begin();
    EXPECT_LE(cookie.size(), 16u);
    EXPECT_TRUE(std::all_of(cookie.begin(), cookie.end(), [](char ch) {
        return ch >= '0' && ch <= '9';
    })) << cookie;
}

}  // namespace
}  // namespace pv::wizard
