// The administration members called by DISPID as a host calls them, against
// the kit's cameras: the web families' pages on loopback (configuration
// block, clock, image settings, resets, the device-information probe, the
// logins), and a family-0 camera of UDP port 62976 inside a namespace of the
// test's own. Each read-change-write round trip must change exactly the
// field that was set, and no failure may be reported as success.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "discovery_camera.h"
#include "http_server.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "imagecontrol/discovery/config_block.h"
#include "imagecontrol/discovery/udp_requests.h"
#include "netns_pair.h"
#include "platform/window/window.h"
#include "test_support.h"
#include "web_admin_camera.h"

namespace pv::imagecontrol {
namespace {

using dispatch::E_INVALIDARG;
using dispatch::HRESULT;
using dispatch::S_FALSE;
using dispatch::S_OK;
using dispatch::Text;
using dispatch::Variant;
using testkit::HttpResponse;
using testkit::HttpServer;
using testkit::WebAdminCamera;
namespace id = dispid;
using namespace std::chrono_literals;

Variant Str(const std::string& text) {
    return Variant::BStr(Text(text));
}

// A recognisable 8192-byte configuration image.
std::string PatternImage() {
    // The text has the full image size, but the pattern covers only the first kConfigBlockSize
    // bytes and the rest stays zero. Since 13 is odd, 256 neighbouring bytes all differ, so a read
    // at a wrong offset shows. Bytes 0 to 3 are 5, 18, 31 and 44, and the word at offset 2 is
    // therefore 31 + 44 * 256 = 11295.
    std::string image(WebAdminCamera::kImageBytes, '\0');
    for (std::size_t i = 0; i < discovery::kConfigBlockSize; ++i) {
        image[i] = static_cast<char>((i * 13 + 5) & 0xFF);
    }
    return image;
}

// Matches the start of each request, so the method and target are enough. The server's list covers
// its whole life, which makes the counts cumulative within a test.
std::size_t CountTarget(const std::vector<std::string>& requests, const std::string& line) {
    return static_cast<std::size_t>(
        std::count_if(requests.begin(), requests.end(),
                      [&](const std::string& r) { return r.starts_with(line); }));
}

// The offsets where two byte texts differ.
std::vector<std::size_t> Differences(const std::string& a, const std::string& b) {
    std::vector<std::size_t> out;
    // Only the common length is compared. A caller has to check the sizes itself, or a shortened
    // text would seem unchanged.
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] != b[i]) {
            out.push_back(i);
        }
    }
    return out;
}

// Base of the tests below: a control with a recording sink for its events, called through the
// dispatch interface as a host would do it. Target points the control at a loopback port, Put, Get
// and Call drive its members, and AwaitEvent picks up results that arrive as events.
class AdminMembersTest : public foundation_test::MemberCallsTest {
protected:
    // The control and the sink are built by their member initialisers, which run before this body
    // although they are declared further down.
    AdminMembersTest() { control->events().Advise(sink); }

    dispatch::IDispatch& MemberTarget() override { return *control; }
    // Only puts properties. The request checks depend on that: the first request a server sees
    // after Target is the one sent by the member under test.
    void Target(int32_t family, int port, const std::string& password = "secret") {
        Put(id::RemoteHost, Str("127.0.0.1"));
        Put(id::RemotePort, Variant::I4(port));
        Put(id::Protocol, Variant::I4(family));
        Put(id::UserName, Str("admin"));
        Put(id::Password, Str(password));
        Put(id::ConnTimeOut, Variant::I4(3));
        Put(id::TimeOut, Variant::I4(3));
    }
    // The arguments of the first event `member` fired, once it came.
    std::optional<std::vector<Variant>> AwaitEvent(dispatch::DispId member) {
        // Stays empty when the event does not come within 60 seconds, so callers assert it before
        // they index the arguments.
        std::optional<std::vector<Variant>> args;
        window::PumpUntil(
            [&] {
                // The list is searched from its start on each turn, so an event that fired before
                // the wait began is found too. With several events of the same id the oldest one
                // is returned.
                for (const auto& e : sink->events) {
                    if (e.id == member) {
                        args = e.args;
                        return true;
                    }
                }
                return false;
            },
            60s);
        return args;
    }

    // Held by pointer so that the family 0 fixture can destroy the control early, while its
    // network namespace is still entered.
    std::unique_ptr<ImageServer> control = std::make_unique<ImageServer>(ControlSettings{});
    std::shared_ptr<foundation_test::RecordingSink> sink =
        std::make_shared<foundation_test::RecordingSink>();
};

// ---- Families 1 and 2 ---------------------------------------------------

TEST_F(AdminMembersTest, WebConfigRoundTripChangesExactlyTheFieldSet) {
    HttpServer server;
    WebAdminCamera camera(server);
    const std::string original = PatternImage();
    camera.setBlock(original);
    Target(1, server.port());

    // The members answer -1, the automation value for true, when the work was done and 0 when it
    // failed. The login and clock members also use 1, for refused credentials.
    ASSERT_EQ(Call(id::GetConfig, {Variant::I4(0)}).i4(), -1);
    EXPECT_EQ(server.requests().at(0),
              "GET /CONFIG.CGI HTTP/1.0\r\nUser-Agent: admin\r\n"
              "Authorization: Basic YWRtaW46c2VjcmV0\r\n\r\n");
    // The pattern puts 63, 76, 89 and 102 into bytes 162 to 165, where this field lies. Reading
    // the field before the change lets the test show further down that the new address was not
    // there already.
    const std::string before = Call(id::GetConfigValueBSTR, {Variant::I4(43)}).text().str();
    EXPECT_EQ(Call(id::SetConfigValue, {Variant::I4(43), Str("10.20.30.40")}).isEmpty(), true);
    EXPECT_EQ(Call(id::GetConfigValueBSTR, {Variant::I4(43)}).text().str(), "10.20.30.40");
    EXPECT_NE(before, "10.20.30.40");

    ASSERT_EQ(Call(id::SetConfig, {Variant::I4(0), Variant::I4(0)}).i4(), -1);
    const std::vector<std::string> requests = server.requests();
    // Two requests in all, one read and one write: setting and reading fields works on the block
    // the control holds, and SetConfig posts that block without fetching it again.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(
        requests[1].starts_with("POST /CONFIG.CGI HTTP/1.0\r\nUser-Agent: agent name\r\n"
                                "Authorization: Basic YWRtaW46c2VjcmV0\r\n\r\n"));
    const std::string written = camera.block();
    ASSERT_EQ(written.size(), WebAdminCamera::kImageBytes);
    // Two places may differ: the four address bytes at 162 to 165 and the checksum word at 0 and
    // 1, which has to follow the changed field. Any other offset means that the write disturbed a
    // setting nobody touched.
    for (std::size_t at : Differences(original, written)) {
        const bool checksum = at < 2;
        const bool field = at >= 162 && at < 166;
        EXPECT_TRUE(checksum || field) << "byte " << at << " changed";
    }
    EXPECT_EQ(static_cast<uint8_t>(written[162]), 10);
    EXPECT_EQ(static_cast<uint8_t>(written[165]), 40);
    const std::vector<uint8_t> image(written.begin(), written.end());
    // The sum is taken over the whole written image, checksum word included, and has to come out
    // as this constant. It would not if the field were changed and the old checksum kept.
    EXPECT_EQ(discovery::WordSum16(image), 0x55AA);
    // Index 0 reads past the checksum.
    EXPECT_EQ(Call(id::GetConfigValue, {Variant::I4(0)}).i4(),
              static_cast<int16_t>(static_cast<uint8_t>(original[2]) |
                                   (static_cast<uint8_t>(original[3]) << 8)));
}

TEST_F(AdminMembersTest, ShortConfigReplyIsAFailedAttemptAndKeepsTheBlock) {
    HttpServer server;
    WebAdminCamera camera(server);
    camera.setBlock(PatternImage());
    Target(2, server.port());
    ASSERT_EQ(Call(id::GetConfig, {Variant::I4(0)}).i4(), -1);
    const std::string kept = Call(id::GetConfigValueBSTR, {Variant::I4(46)}).text().str();

    // The camera now holds nothing but 'x', so a single byte taken over from a cut reply could
    // show up in the field read again at the end. A cut at 4000 is well short of the full image.
    camera.setBlock(std::string(WebAdminCamera::kImageBytes, 'x'));
    camera.cutConfigReplies(4000);
    EXPECT_EQ(Call(id::GetConfig, {Variant::I4(0)}).i4(), 0);
    // The 1 is the good read at the start of the test, and the 3 are the attempts of the failed
    // one.
    EXPECT_EQ(CountTarget(server.requests(), "GET /CONFIG.CGI"), 1u + 3u) << "three attempts";
    EXPECT_EQ(Call(id::GetConfigValueBSTR, {Variant::I4(46)}).text().str(), kept);
}

TEST_F(AdminMembersTest, RefusedCredentialsAsEachMemberMapsThem) {
    HttpServer server;
    WebAdminCamera camera(server);
    Target(1, server.port(), "wrong");
    EXPECT_EQ(Call(id::GetConfig, {Variant::I4(0)}).i4(), 0);
    // A refusal is final because the same credentials would be refused again. A short reply, by
    // contrast, is tried three times.
    EXPECT_EQ(CountTarget(server.requests(), "GET /CONFIG.CGI"), 1u) << "a refusal ends the read";
    EXPECT_EQ(Call(id::LoginCamera, {Variant::Bool(0)}).i4(), 1);
    Variant s, mi, h, d, mo, da, y;
    EXPECT_EQ(
        Call(id::GetTime, {Variant::Ref(s), Variant::Ref(mi), Variant::Ref(h), Variant::Ref(d),
                           Variant::Ref(mo), Variant::Ref(da), Variant::Ref(y)})
            .i4(),
        1);
    // CheckPassword leaves the name and password it was given in the control's properties. That is
    // why the LoginCamera call at the end succeeds without another Put.
    EXPECT_EQ(Call(id::CheckPassword, {Str("admin"), Str("secret")}).i4(), -1);
    EXPECT_EQ(Get(id::Password).text().str(), "secret") << "the texts given stay";
    EXPECT_EQ(Call(id::LoginCamera, {Variant::Bool(0)}).i4(), -1);
}

TEST_F(AdminMembersTest, ThreadedLoginFiresItsEvent) {
    HttpServer server;
    WebAdminCamera camera(server);
    Target(2, server.port());
    EXPECT_EQ(Call(id::LoginCamera, {Variant::Bool(-1)}).i4(), -1);
    // The outcome of the login is the event's first argument, so the call's own return value does
    // not settle it. AwaitEvent pumps messages until the event is there.
    const auto args = AwaitEvent(event::EndLoginCamera);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->at(0), Variant::I4(-1));
}

TEST_F(AdminMembersTest, WebClockImageSettingsAndResets) {
    HttpServer server;
    WebAdminCamera camera(server);
    Target(1, server.port());

    Variant s, mi, h, d, mo, da, y;
    ASSERT_EQ(
        Call(id::GetTime, {Variant::Ref(s), Variant::Ref(mi), Variant::Ref(h), Variant::Ref(d),
                           Variant::Ref(mo), Variant::Ref(da), Variant::Ref(y)})
            .i4(),
        -1);
    // The outputs run second, minute, hour, day, month, one more value and then the year, so the
    // day is the fourth argument and the year the last.
    EXPECT_EQ(y, Variant::I2(2026));
    EXPECT_EQ(mo, Variant::I2(12));
    EXPECT_EQ(d, Variant::I2(17));
    EXPECT_EQ(h, Variant::I2(11));
    EXPECT_EQ(mi, Variant::I2(58));
    EXPECT_EQ(s, Variant::I2(7));
    // The header text is compared byte for byte, down to the small l in "Content-length" here and
    // the capital L in the clock post below.
    EXPECT_NE(server.requests().back().find("User-Agent: agent name\r\nContent-length:0\r\n"
                                            "Authorization: Basic "),
              std::string::npos);

    auto shorts = [](std::initializer_list<int16_t> v) {
        std::vector<Variant> out;
        for (int16_t x : v) {
            out.push_back(Variant::I2(x));
        }
        return out;
    };
    // Second 5, minute 4, hour 3, day 2, month 1 and year 2027 become "2027-1-2" and "3:4:5". The
    // sixth value, 9, has no place in the posted text.
    const auto t = shorts({5, 4, 3, 2, 1, 9, 2027});
    EXPECT_EQ(Call(id::SetTime, {t[0], t[1], t[2], t[3], t[4], t[5], t[6]}).i4(), -1);
    EXPECT_EQ(camera.lastClockPost(), "Date_manual=2027-1-2&Time_manual=3:4:5\r\n\r\n");
    // The length counts the form text alone: 12 + 8 for the date, 1 for the ampersand and 12 + 5
    // for the time make 38. The two line ends after it are not included.
    EXPECT_NE(server.requests().back().find("User-Agent: agent name\r\nContent-Length:38\r\n"),
              std::string::npos);

    // Seven different values, so that two settings swapped on the way to the page would be seen in
    // the posted text.
    const auto v = shorts({1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(Call(id::SetImageConfig, {v[0], v[1], v[2], v[3], v[4], v[5], v[6]}).i4(), -1);
    EXPECT_EQ(camera.lastImagePost(),
              "Video_Mode=1&Compress=2&Frame_Rate=3&Bright_cntl=4&Contrast_cntl=5&Hue_cntl=6&"
              "Light_Fraq=7\r\n\r\n");

    Variant o[7];
    EXPECT_EQ(Call(id::GetImageConfig,
                   {Variant::I4(0), Variant::Ref(o[0]), Variant::Ref(o[1]), Variant::Ref(o[2]),
                    Variant::Ref(o[3]), Variant::Ref(o[4]), Variant::Ref(o[5]), Variant::Ref(o[6])})
                  .i4(),
              -1);
    // The camera gives back what was posted to it, so output i has to be i + 1. This checks that
    // reading uses the same order as writing.
    for (int16_t i = 0; i < 7; ++i) {
        EXPECT_EQ(o[i], Variant::I2(static_cast<int16_t>(i + 1)));
    }
    EXPECT_EQ(Call(id::Reset, {}).i4(), -1);
    EXPECT_EQ(Call(id::FactoryReset, {}).i4(), -1);
    EXPECT_EQ(camera.resets(), 1);
    EXPECT_EQ(camera.factoryResets(), 1);

    // Family 2 has no image-settings page: nothing is asked, the result is 0.
    Put(id::Protocol, Variant::I4(2));
    // Taken before the call, because the requests of the steps above are in the list as well. An
    // unchanged size afterwards shows that the member failed without asking the camera.
    const std::size_t asked = server.requests().size();
    EXPECT_EQ(Call(id::GetImageConfig,
                   {Variant::I4(0), Variant::Ref(o[0]), Variant::Ref(o[1]), Variant::Ref(o[2]),
                    Variant::Ref(o[3]), Variant::Ref(o[4]), Variant::Ref(o[5]), Variant::Ref(o[6])})
                  .i4(),
              0);
    EXPECT_EQ(server.requests().size(), asked);
}

// Every member gives up after its own number of tries when the camera only
// answers "404", and reports the failure.
TEST_F(AdminMembersTest, WebRetryCountsAgainstACameraThatRefusesEverything) {
    HttpServer server;
    Target(1, server.port());
    const Variant v[7] = {Variant::I2(1), Variant::I2(2), Variant::I2(3), Variant::I2(4),
                          Variant::I2(5), Variant::I2(6), Variant::I2(7)};
    Variant o[7];
    // A member to call, the start of the request it sends, and how often that request must have
    // arrived by the time the member gives up.
    struct Row {
        const char* line;
        std::function<int32_t()> call;
        std::size_t tries;
    };
    // Each line names method and target and ends with the space after the target, so reads and
    // writes of the same page are counted apart. As the lines differ, the cumulative request list
    // need not be cleared between rows.
    const Row rows[] = {
        {"GET /CONFIG.CGI ", [&] { return Call(id::GetConfig, {Variant::I4(0)}).i4(); }, 3},
        {"POST /CONFIG.CGI ",
         [&] {
             return Call(id::SetConfig, {Variant::I4(0), Variant::I4(0)}).i4();
         },
         2},
        {"POST /IOCONTROL.CGI?CGIQUaere=Image ",
         [&] {
             return Call(id::SetImageConfig, {v[0], v[1], v[2], v[3], v[4], v[5], v[6]}).i4();
         },
         2},
        {"GET /IOCONTROL.CGI?CGIQUaere=Image ",
         [&] {
             return Call(id::GetImageConfig,
                         {Variant::I4(0), Variant::Ref(o[0]), Variant::Ref(o[1]),
                          Variant::Ref(o[2]), Variant::Ref(o[3]), Variant::Ref(o[4]),
                          Variant::Ref(o[5]), Variant::Ref(o[6])})
                 .i4();
         },
         4},
        {"GET /IOCONTROL.CGI?CGIQUaere=Datetime ",
         [&] {
             return Call(id::GetTime, {Variant::Ref(o[0]), Variant::Ref(o[1]), Variant::Ref(o[2]),
                                       Variant::Ref(o[3]), Variant::Ref(o[4]), Variant::Ref(o[5]),
                                       Variant::Ref(o[6])})
                 .i4();
         },
         5},
        {"POST /IOCONTROL.CGI?CGIQUaere=Datetime ",
         [&] {
             return Call(id::SetTime, {v[0], v[1], v[2], v[3], v[4], v[5], v[6]}).i4();
         },
         2},
        {"POST /IOCONTROL.CGI?CGIQUaere=Reset ", [&] { return Call(id::Reset, {}).i4(); }, 3},
        {"POST /IOCONTROL.CGI?CGIQUaere=Factory ", [&] { return Call(id::FactoryReset, {}).i4(); },
         3},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.call(), 0) << row.line;
        EXPECT_EQ(CountTarget(server.requests(), row.line), row.tries) << row.line;
    }
}

TEST_F(AdminMembersTest, ProbeFindsTheDeviceInformationPageAfterTheModelPage) {
    HttpServer server;
    testkit::WebAdminCameraConfig config;
    // The page's 228 bytes begin at offset 18 of the device record, so a record offset is turned
    // into a page offset by taking off 18. The name at 70 goes to byte 52 and the MAC address at
    // 222 to byte 204.
    config.devInfo = std::string(228, '\0');
    const std::string name = "Porch";
    std::copy(name.begin(), name.end(), config.devInfo.begin() + (70 - 18));
    config.devInfo[222 - 18] = 0x0A;  // the MAC's copy at 222
    WebAdminCamera camera(server, config);
    Target(1, server.port());
    EXPECT_EQ(Call(id::ProbeDevice, {Variant::I4(0), Variant::Bool(-1)}).i4(), -1);
    const std::vector<std::string> requests = server.requests();
    // The model page is tried three times before the probe turns to the device-information page,
    // which answers at the first request.
    ASSERT_EQ(requests.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(requests[i].starts_with("GET /getInfo.asp HTTP/1.0\r\n")) << requests[i];
    }
    EXPECT_EQ(requests[3],
              "GET /DevInfo.CGI HTTP/1.0\r\nUser-Agent: admin\r\n"
              "Authorization: Basic YWRtaW46c2VjcmV0\r\n\r\n");
    // Index -1 has to be put before the Found properties are read; they then give the device that
    // was just probed.
    Put(id::FoundIndex, Variant::I4(-1));
    EXPECT_EQ(Get(id::FoundDeviceName).text().str(), "Porch");
    // The MAC address is written as decimal bytes with dots: 0x0A gives 10, and the five zero
    // bytes after it give 0.
    EXPECT_EQ(Get(id::FoundMACAddress).text().str(), "10.0.0.0.0.0");
    EXPECT_EQ(Get(id::Protocol).i4(), 1) << "the family stays";
}

TEST_F(AdminMembersTest, ProbeOfTheModelFamilyAndOfAHostThatIsDown) {
    HttpServer server;
    HttpResponse info;
    // The length of 20 is the 14 characters of the first line plus three line ends of two bytes
    // each.
    info.bytes = "HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\nxyzGarden gate\r\n\r\n\r\n";
    server.route("/getInfo.asp", info);
    Target(0, server.port());
    // With 1 as the first argument the result is delivered by the EndProbeDevice event, so the
    // properties are read only after AwaitEvent has returned.
    EXPECT_EQ(Call(id::ProbeDevice, {Variant::I4(1), Variant::Bool(-1)}).i4(), -1);
    const auto args = AwaitEvent(event::EndProbeDevice);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->at(0), Variant::I4(-1));
    // An answer on the model page moves the control from family 0, which Target had put, to family
    // 3. The probe test before this one keeps its family because that page failed there.
    EXPECT_EQ(Get(id::Protocol).i4(), 3);
    Put(id::FoundIndex, Variant::I4(-1));
    EXPECT_EQ(Get(id::FoundProtocol).i4(), 3);
    EXPECT_EQ(Get(id::FoundServerModel).text().str(), "N/A");

    // A port nobody listens on: error 22, nothing else is tried.
    int closedPort = 0;
    {
        // The server exists only to obtain a free port number. It is destroyed at the end of this
        // block, after which connections to the port are refused.
        HttpServer gone;
        closedPort = gone.port();
    }
    Target(1, closedPort);
    // Put to -1 beforehand, so that the check at the end of the test can tell whether the failed
    // probe changed it.
    Put(id::LocalCamera, Variant::Bool(-1));
    EXPECT_EQ(Call(id::ProbeDevice, {Variant::I4(0), Variant::Bool(0)}).i4(), 0);
    EXPECT_EQ(Get(id::longErrCode).i4(), 22);
    EXPECT_EQ(Get(id::Protocol).i4(), 1);
    EXPECT_EQ(Get(id::LocalCamera).boolean(), -1);
}

TEST_F(AdminMembersTest, ProbeFindsAGoformCameraByItsBinaryDeviceInformation) {
    HttpServer server;
    std::string record(228, '\0');
    const std::string name = "Loading bay";
    std::copy(name.begin(), name.end(), record.begin() + (70 - 18));
    for (std::size_t i = 0; i < 6; ++i) {
        // Gives the six bytes 0x10 to 0x15, which read back as 16 to 21 in the decimal form of the
        // address. Six different values also show their order.
        record[222 - 18 + i] = static_cast<char>(0x10 + i);
    }
    // DeviceSerialNo is expected to return this body character for character.
    server.route("/goform/serial", {testkit::HttpText("HTTP/1.0 200 OK", {}, "c2VyaWFs")});
    server.route("/cgi-bin/devinfo.cgi",
                 {testkit::HttpText("HTTP/1.0 200 OK", {"Content-Length: 228"}, record)});
    // No GetConfig follows in this test: the probe itself has to load this text for
    // GetParameterValue to find Rate.
    server.route("/cgi-bin/config.cgi",
                 {testkit::HttpText("HTTP/1.0 200 OK", {}, "[Video]\r\nRate=25\r\n")});
    Target(5, server.port());
    EXPECT_EQ(Call(id::ProbeDevice, {Variant::I4(0), Variant::Bool(-1)}).i4(), -1);
    EXPECT_EQ(Get(id::Protocol).i4(), 5) << "the probe does not fix this family";
    Put(id::FoundIndex, Variant::I4(-1));
    EXPECT_EQ(Get(id::FoundDeviceName).text().str(), "Loading bay");
    EXPECT_EQ(Get(id::FoundMACAddress).text().str(), "16.17.18.19.20.21");
    EXPECT_EQ(Get(id::DeviceSerialNo).text().str(), "c2VyaWFs");
    EXPECT_EQ(Call(id::GetParameterValue, {Str("Rate")}).text().str(), "25");
}

TEST_F(AdminMembersTest, GoformLoginAndConfigurationWrite) {
    HttpServer server;
    // The Administrator line decides the login. With its value 1 the member returns -1; the second
    // reply lacks the line, and the same credentials give 1.
    server.route("/goform/login",
                 {testkit::HttpText("HTTP/1.0 200 OK", {}, "User=0\r\nAdministrator=1\r\n")});
    Target(4, server.port());
    EXPECT_EQ(Call(id::LoginCamera, {Variant::Bool(0)}).i4(), -1);
    server.route("/goform/login", {testkit::HttpText("HTTP/1.0 200 OK", {}, "User=0\r\n")});
    EXPECT_EQ(Call(id::LoginCamera, {Variant::Bool(0)}).i4(), 1);

    // Every page is posted even when the first refuses, and the write
    // reports the refusal.
    const HttpResponse ok{testkit::HttpText("HTTP/1.0 200 OK", {}, "")};
    // These pages accept what they are sent, which leaves system_cfg.cgi as the only one that
    // refuses. The reboot page is among them because SetConfig asks for it after the posts.
    for (const char* page :
         {"/cgi-bin/video_cfg.cgi", "/cgi-bin/image_cfg.cgi", "/goform/trigger_cfg",
          "/cgi-bin/network_cfg.cgi", "/cgi-bin/upload_cfg.cgi", "/cgi-bin/reboot.cgi"}) {
        server.route(page, ok);
    }
    server.route("/cgi-bin/system_cfg.cgi", {"HTTP/1.0 500 Internal Error\r\n\r\n"});
    // No configuration was read before, so this one value makes up the control's whole text. That
    // is why each posted body below can be compared with a single section.
    EXPECT_EQ(Call(id::SetParameterValueEx, {Str("Image"), Str("Hue"), Str("7")}).i4(), -1);
    EXPECT_EQ(Call(id::SetConfig, {Variant::I4(0), Variant::I4(0)}).i4(), 0);
    // A copy taken before the second SetConfig, so the counts of one belong to the failed write
    // alone. They also show that the refused page is not posted again.
    const std::vector<std::string> requests = server.requests();
    for (const char* line : {"POST /cgi-bin/system_cfg.cgi", "POST /cgi-bin/video_cfg.cgi",
                             "POST /cgi-bin/image_cfg.cgi", "POST /goform/trigger_cfg",
                             "POST /cgi-bin/network_cfg.cgi", "POST /cgi-bin/upload_cfg.cgi",
                             "GET /cgi-bin/reboot.cgi"}) {
        EXPECT_EQ(CountTarget(requests, line), 1u) << line;
    }
    for (const std::string& r : requests) {
        if (r.starts_with("POST")) {
            EXPECT_TRUE(r.ends_with("\r\n\r\n[Image]\r\nHue=7\r\n")) << r;
        }
    }
    server.route("/cgi-bin/system_cfg.cgi", ok);
    // The same write succeeds once the refusing page accepts, so the 0 above came from that page
    // and not from the others.
    EXPECT_EQ(Call(id::SetConfig, {Variant::I4(0), Variant::I4(0)}).i4(), -1);
}

TEST_F(AdminMembersTest, GoformAndSystemPagesSettingsUsersAndResets) {
    HttpServer server;
    const auto page = [](const std::string& body) {
        return HttpResponse{testkit::HttpText("HTTP/1.0 200 OK", {}, body)};
    };
    server.route("/cgi-bin/system_cfg.cgi",
                 page("[System]\r\nDate=2026-12-17\r\nTime=11:58:07\r\n"));
    server.route("/cgi-bin/image_cfg.cgi",
                 page("[Image]\r\nBrightness=40\r\nContrast=50\r\nHue=60\r\n"));
    for (const char* path : {"/goform/users_cfg", "/cgi-bin/reboot.cgi", "/cgi-bin/default.cgi"}) {
        server.route(path, page(""));
    }
    // The system pages answer a form with a redirect instead of 200. The family 5 calls at the end
    // of the test must count that as success.
    const HttpResponse moved{"HTTP/1.0 302 Found\r\nLocation: /index.cgi\r\n\r\n"};
    for (const char* path : {"/system_useradd.cgi", "/system_reboot.cgi", "/system_reset.cgi"}) {
        server.route(path, moved);
    }
    Target(4, server.port());

    Variant c[7];
    ASSERT_EQ(Call(id::GetTime,
                   {Variant::Ref(c[0]), Variant::Ref(c[1]), Variant::Ref(c[2]), Variant::Ref(c[3]),
                    Variant::Ref(c[4]), Variant::Ref(c[5]), Variant::Ref(c[6])})
                  .i4(),
              -1);
    // The page has a single date, and its day, 17, is expected in the fourth and in the sixth
    // output.
    const int16_t clock[7] = {7, 58, 11, 17, 12, 17, 2026};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(c[i], Variant::I2(clock[i])) << i;
    }
    const Variant v[7] = {Variant::I2(1), Variant::I2(2), Variant::I2(3), Variant::I2(4),
                          Variant::I2(5), Variant::I2(6), Variant::I2(7)};
    // The text form has room for the fourth, fifth and sixth setting only, so 4, 5 and 6 are
    // posted and the other values are left out.
    EXPECT_EQ(Call(id::SetImageConfig, {v[0], v[1], v[2], v[3], v[4], v[5], v[6]}).i4(), -1);
    EXPECT_TRUE(server.requests().back().ends_with(
        "\r\n\r\n[Image]\r\nBrightness=4\r\nContrast=5\r\nHue=6"));
    Variant o[7];
    EXPECT_EQ(Call(id::GetImageConfig,
                   {Variant::I4(0), Variant::Ref(o[0]), Variant::Ref(o[1]), Variant::Ref(o[2]),
                    Variant::Ref(o[3]), Variant::Ref(o[4]), Variant::Ref(o[5]), Variant::Ref(o[6])})
                  .i4(),
              -1);
    // The page's reply is fixed, so the values are its own 40 and 60, not the ones just posted.
    // They arrive in the same fourth and sixth places that the write used.
    EXPECT_EQ(o[3], Variant::I2(40));
    EXPECT_EQ(o[5], Variant::I2(60));
    // Family 4 sends a user as two sections, one with the group number and one with the password,
    // both keyed by the user name.
    EXPECT_EQ(Call(id::AddUser, {Str("bob"), Str("pw"), Variant::I2(2)}).i4(), -1);
    EXPECT_TRUE(server.requests().back().starts_with("POST /goform/users_cfg HTTP/1.0\r\n"));
    EXPECT_TRUE(server.requests().back().ends_with(
        "\r\n\r\n[Access]\r\nbob=2\r\n[Password]\r\nbob=pw\r\n"));
    EXPECT_EQ(Call(id::Reset, {}).i4(), -1);
    EXPECT_TRUE(server.requests().back().starts_with("GET /cgi-bin/reboot.cgi HTTP/1.0\r\n"));
    EXPECT_EQ(Call(id::FactoryReset, {}).i4(), -1);
    EXPECT_TRUE(server.requests().back().starts_with("GET /cgi-bin/default.cgi HTTP/1.0\r\n"));

    // From here the same members are called for family 5, which has other pages: the user goes out
    // as a form with the password given twice, and both resets are posts where family 4 uses GET.
    Put(id::Protocol, Variant::I4(5));
    EXPECT_EQ(Call(id::AddUser, {Str("bob"), Str("pw"), Variant::I2(2)}).i4(), -1);
    EXPECT_TRUE(server.requests().back().starts_with("POST /system_useradd.cgi HTTP/1.0\r\n"));
    EXPECT_TRUE(
        server.requests().back().ends_with("\r\n\r\nf_User=bob&f_PassA=pw&f_PassB=pw&f_Group=2"));
    EXPECT_EQ(Call(id::Reset, {}).i4(), -1);
    EXPECT_TRUE(server.requests().back().starts_with("POST /system_reboot.cgi HTTP/1.0\r\n"));
    EXPECT_EQ(Call(id::FactoryReset, {}).i4(), -1);
    EXPECT_TRUE(server.requests().back().starts_with("POST /system_reset.cgi HTTP/1.0\r\n"));
}

// No camera is set up and Target is not called, because these members work on the configuration
// block that the control holds.
TEST_F(AdminMembersTest, LocalUsersAndFieldRefusals) {
    Put(id::Protocol, Variant::I4(0));
    EXPECT_EQ(Call(id::GetUserCount, {}).i2(), 0);
    // The name has 15 characters and the list keeps 12 of them, so it is read back as
    // "fifteen-lett". The call still reports success.
    EXPECT_EQ(Call(id::AddUser, {Str("fifteen-letters"), Str("pw"), Variant::I2(2)}).i4(), -1);
    EXPECT_EQ(Call(id::AddUser, {Str("guest"), Variant::BStr(Text::Null()), Variant::I2(0)}).i4(),
              -1);
    // A null name is refused with an error code, whereas the null password just above is accepted.
    // The count of 2 that follows shows that the refused call added nothing.
    EXPECT_EQ(
        Call(id::AddUser, {Variant::BStr(Text::Null()), Str("x"), Variant::I2(0)}, E_INVALIDARG)
            .i4(),
        0);
    EXPECT_EQ(Call(id::GetUserCount, {}).i2(), 2);
    Variant name, password, privilege;
    EXPECT_EQ(Call(id::GetUser, {Variant::I2(0), Variant::Ref(name), Variant::Ref(password),
                                 Variant::Ref(privilege)})
                  .i4(),
              -1);
    EXPECT_EQ(name.text().str(), "fifteen-lett");
    EXPECT_EQ(privilege, Variant::I2(2));
    EXPECT_EQ(Call(id::GetConfigValueBSTR, {Variant::I4(54)}).text().str(), "fifteen-lett")
        << "the block's table holds the list";
    // Index 2 is one past the last of the two users, which gives 0 and no error code.
    EXPECT_EQ(Call(id::GetUser, {Variant::I2(2), Variant::Ref(name), Variant::Ref(password),
                                 Variant::Ref(privilege)})
                  .i4(),
              0);
    // Deleting the first user moves the second one to index 0. Index 1 is then empty, so the next
    // call returns 0 and one user remains.
    EXPECT_EQ(Call(id::DeleteUser, {Variant::I2(0)}).i4(), -1);
    EXPECT_EQ(Call(id::DeleteUser, {Variant::I2(1)}).i4(), 0);
    EXPECT_EQ(Call(id::GetUserCount, {}).i2(), 1);

    Call(id::SetConfigValue, {Variant::I4(77), Variant::I4(1)}, E_INVALIDARG);
    // 300 does not fit into a byte of the address, and the host gets S_FALSE, not the error that
    // field 77 gives.
    Call(id::SetConfigValue, {Variant::I4(53), Str("0.16.300.1.2.3")}, S_FALSE);
    // Fields 65 and 16 reach the same stored number: it is set through one index and read through
    // the other.
    Call(id::SetConfigValue, {Variant::I4(65), Variant::I4(4321)});
    EXPECT_EQ(Call(id::GetConfigValue, {Variant::I4(16)}).i4(), 4321);
    // No numeric form of a text field, no text form of a number: the host
    // reads the zeroed result.
    Call(id::SetConfigValue, {Variant::I4(35), Str("12")});
    // The stored text "12" is not converted: the numeric read gives 0, while the text read gives
    // "12".
    EXPECT_EQ(Call(id::GetConfigValue, {Variant::I4(35)}), Variant::I4(0));
    EXPECT_EQ(Call(id::GetConfigValueBSTR, {Variant::I4(35)}).text().str(), "12");
    EXPECT_EQ(Call(id::GetConfigValueBSTR, {Variant::I4(10)}).text().str(), "");
}

// ---- Family 0, UDP port 62976 ----------------------------------------------

// The control and the camera share a namespace of the test's own: the
// camera listens on port 62976 there, and RemoteHost is its loopback.
class AdminFamilyZeroTest : public AdminMembersTest {
protected:
    void SetUp() override {
        // The order matters. The namespace must exist before it is entered, and it must be entered
        // before the camera and the web server open their sockets, since a socket belongs to the
        // namespace of the thread that creates it.
        pair_ = std::make_unique<testkit::NetnsPair>();
        inA_.emplace(pair_->nameA());
        testkit::DiscoveryCameraConfig config;
        config.netns = pair_->nameA();
        camera_ = std::make_unique<testkit::DiscoveryCamera>(config);
        web_ = std::make_unique<HttpServer>();  // answers every page with 404
        // Family 1 and a server that knows no page are the starting point, so a test that wants
        // family 0 has to find it by a probe or put it itself.
        Target(1, web_->port());
    }
    void TearDown() override {
        // Undone in reverse. The control goes while the namespace is still entered, so whatever it
        // closes is closed there; only then is the namespace left and the pair removed.
        web_.reset();
        camera_.reset();
        control.reset();
        inA_.reset();
        pair_.reset();
    }
    testkit::DiscoveryCamera& camera() { return *camera_; }
    std::size_t RequestsWithOpcode(uint16_t opcode) const {
        return camera_->RequestsWithOpcode(opcode);
    }

    std::unique_ptr<testkit::NetnsPair> pair_;
    std::optional<testkit::ScopedNetns> inA_;
    std::unique_ptr<testkit::DiscoveryCamera> camera_;
    std::unique_ptr<HttpServer> web_;
};

TEST_F(AdminFamilyZeroTest, ProbeLoginAndConfigRoundTrip) {
    std::vector<uint8_t> pages(8192);
    // Fills only the block and leaves the rest of the pages zero. The factor 31 gives neighbouring
    // bytes different values, as in PatternImage.
    for (std::size_t i = 0; i < discovery::kConfigBlockSize; ++i) {
        pages[i] = static_cast<uint8_t>(i * 31 + 1);
    }
    camera().setConfigBlock(pages);

    Put(id::LocalCamera, Variant::Bool(0));
    EXPECT_EQ(Call(id::ProbeDevice, {Variant::I4(0), Variant::Bool(-1)}).i4(), -1);
    // Target had put family 1 and its web server answers 404, so the 0 can only come from the
    // camera's answer over UDP. The login and configuration calls below go on with that family.
    EXPECT_EQ(Get(id::Protocol).i4(), 0);
    Put(id::FoundIndex, Variant::I4(-1));
    // The decimal form of the bytes 00 11 22 33 44 55.
    EXPECT_EQ(Get(id::FoundMACAddress).text().str(), "0.17.34.51.68.85");
    EXPECT_EQ(Get(id::LocalCamera).boolean(), 0) << "newVal -1 skips the local test";

    EXPECT_EQ(Call(id::LoginCamera, {Variant::Bool(0)}).i4(), -1);
    Put(id::Password, Str("wrong"));
    EXPECT_EQ(Call(id::LoginCamera, {Variant::Bool(0)}).i4(), 1);

    ASSERT_EQ(Call(id::GetConfig, {Variant::I4(0)}).i4(), -1);
    Call(id::SetConfigValue, {Variant::I4(60), Str("kit-essid")});
    // The second argument is wider than what is sent: of 0x1234 only the low byte 0x34 reaches the
    // camera, beside the mode 2.
    ASSERT_EQ(Call(id::SetConfig, {Variant::I4(2), Variant::I4(0x1234)}).i4(), -1);
    const std::vector<uint8_t> written = camera().configBlock();
    for (std::size_t at = 0; at < written.size(); ++at) {
        if (written[at] != pages[at]) {
            // Field 60 takes 36 bytes from 2322, so offsets 2322 to 2357 may change along with the
            // checksum word. The new text fills the first nine of them, up to 2330.
            EXPECT_TRUE(at < 2 || (at >= 2322 && at < 2322 + 36)) << "byte " << at << " changed";
        }
    }
    EXPECT_EQ(std::string(written.begin() + 2322, written.begin() + 2331), "kit-essid");
    EXPECT_EQ(discovery::WordSum16(written), 0x55AA);
    EXPECT_EQ(camera().lastWriteMode(), std::make_pair(uint8_t{2}, uint8_t{0x34}));
}

TEST_F(AdminFamilyZeroTest, UnacceptedPageFailsTheWriteAfterAllPagesWent) {
    // No probe runs in this test, so the address and the family are put by hand. The address is
    // the one the probe reads from this camera in the round-trip test.
    Put(id::MACAddress, Str("0.17.34.51.68.85"));
    Put(id::Protocol, Variant::I4(0));
    // Three faults on page 3 use up the three tries that a page gets. The write then goes on, so
    // the other seven pages are sent once each and ten requests arrive, but the result is still 0.
    camera().InjectFault(testkit::KitFault::BadStatus, 3, false, uint16_t{3});
    EXPECT_EQ(Call(id::SetConfig, {Variant::I4(0), Variant::I4(0)}).i4(), 0);
    EXPECT_EQ(RequestsWithOpcode(0x000C), 7u + 3u) << "page 3 three times, then pages 4 to 7";

    // A read whose page 3 keeps failing its check ends after three rounds
    // and keeps the block the control had.
    Call(id::SetConfigValue, {Variant::I4(38), Str("kept")});
    camera().InjectFault(testkit::KitFault::BadCheck, 3, false, uint16_t{3});
    EXPECT_EQ(Call(id::GetConfig, {Variant::I4(0)}).i4(), 0);
    // A bad page ends its round and the next one starts again at page 0. Pages 4 to 7 are never
    // asked for, which makes 12 requests.
    EXPECT_EQ(RequestsWithOpcode(0x000B), 3u * 4u) << "pages 0 to 3 in each of three rounds";
    EXPECT_EQ(Call(id::GetConfigValueBSTR, {Variant::I4(38)}).text().str(), "kept");
}

TEST_F(AdminFamilyZeroTest, ImageSettingsWithoutReplyFailAndClockAndResetsAnswer) {
    Put(id::MACAddress, Str("0.17.34.51.68.85"));
    Put(id::Protocol, Variant::I4(0));
    // Two dropped replies match the two tries the settings read makes, so the first call fails
    // with 0 and the later ones are answered again.
    camera().InjectFault(testkit::KitFault::Drop, 2);
    Variant o[7];
    const auto getImageConfig = [&](int32_t mode) {
        return Call(id::GetImageConfig, {Variant::I4(mode), Variant::Ref(o[0]), Variant::Ref(o[1]),
                                         Variant::Ref(o[2]), Variant::Ref(o[3]), Variant::Ref(o[4]),
                                         Variant::Ref(o[5]), Variant::Ref(o[6])})
            .i4();
    };
    EXPECT_EQ(getImageConfig(0), 0);
    EXPECT_EQ(RequestsWithOpcode(0x0021), 2u);

    const Variant v[7] = {Variant::I2(1), Variant::I2(2), Variant::I2(3), Variant::I2(4),
                          Variant::I2(5), Variant::I2(6), Variant::I2(7)};
    EXPECT_EQ(Call(id::SetImageConfig, {v[0], v[1], v[2], v[3], v[4], v[5], v[6]}).i4(), -1);
    // With mode 1 the settings come with the EndGetImageConfig event. Its first argument is the
    // result and the seven settings follow, so argument 4 is the fourth setting, which was just
    // set to 4.
    EXPECT_EQ(getImageConfig(1), -1);
    const auto args = AwaitEvent(event::EndGetImageConfig);
    ASSERT_TRUE(args);
    EXPECT_EQ(args->at(0), Variant::I4(-1));
    EXPECT_EQ(args->at(4), Variant::I2(4));

    EXPECT_EQ(Call(id::SetTime, {v[0], v[1], v[2], v[3], v[4], v[5], v[6]}).i4(), -1);
    EXPECT_EQ(Call(id::GetTime,
                   {Variant::Ref(o[0]), Variant::Ref(o[1]), Variant::Ref(o[2]), Variant::Ref(o[3]),
                    Variant::Ref(o[4]), Variant::Ref(o[5]), Variant::Ref(o[6])})
                  .i4(),
              -1);
    // The camera returns the clock it was given, so the last output is the 7 passed to SetTime as
    // its last argument.
    EXPECT_EQ(o[6], Variant::I2(7));
    EXPECT_EQ(Call(id::Reset, {}).i4(), -1);
    EXPECT_EQ(Call(id::FactoryReset, {}).i4(), -1);
    // One each although the members can repeat a request, so an answered reset is not sent a
    // second time.
    EXPECT_EQ(camera().resets(), 1);
    EXPECT_EQ(camera().factoryResets(), 1);
}

}  // namespace
}  // namespace pv::imagecontrol
