// The LAN members of IImage called by DISPID as a host calls them: the Found
// getters and their selection, the local tags, the local adapters and
// reachability, the extended information by broadcast and over HTTP, the
// required texts - on loopback, and inside a namespace pair of the test's
// own against the kit cameras. The password of a multicast login never
// reaches the debug output.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "discovery_camera.h"
#include "environment_guard.h"
#include "error_output.h"
#include "http_server.h"
#include "imagecontrol/control/iimage_members.h"
#include "imagecontrol/control/image_server.h"
#include "imagecontrol/discovery/multicast_packets.h"
#include "loopback_listener.h"
#include "multicast_camera.h"
#include "netns_pair.h"
#include "test_support.h"
#include "waits.h"

namespace pv::imagecontrol {
namespace {

using dispatch::E_INVALIDARG;
using dispatch::HRESULT;
using dispatch::S_FALSE;
using dispatch::S_OK;
using dispatch::Text;
using dispatch::Variant;
using dispatch::VarType;
namespace id = dispid;
using namespace std::chrono_literals;

// Each test gets a control of its own, and its calls go by DISPID to whatever MemberTarget
// returns. Tests that need found devices can skip the search and put records straight into the
// control's own list, so the getters are checked without a network.
class SearchMembersTest : public foundation_test::MemberCallsTest {
protected:
    dispatch::IDispatch& MemberTarget() override { return control; }
    std::string GetText(dispatch::DispId member) { return Get(member).text().str(); }
    static Variant Str(const std::string& text) { return Variant::BStr(Text(text)); }
    // A null text is not the same as Str(""): where a text is required, null fails with
    // E_INVALIDARG, while an empty one counts as given.
    static Variant Null() { return Variant::BStr(Text::Null()); }

    // This is a reference into the control's records, not a copy, so a record appended here is
    // counted by SearchCount and can be chosen with FoundIndex at once.
    discovery::DeviceList& list() { return control.records().devices->search.devices; }

    ImageServer control{ControlSettings{}};
};

// Builds a record as a camera's reply would fill it. The record starts as all zeros, so bytes not
// set here read as 0 and the name at 70 is terminated. The argument ends both the MAC and the IP
// address: 2 gives 0.0.0.0.0.2 and 10.0.0.2. Records with different arguments therefore count as
// different devices when appended.
discovery::DeviceRecord CameraRecord(uint8_t lastMacByte) {
    discovery::DeviceRecord r{};
    r[0] = r[1] = 0xFD;
    r[6] = 0x00;
    r[11] = lastMacByte;
    const std::string name = "Hall";
    std::copy(name.begin(), name.end(), r.begin() + 70);
    // The address lies in reading order at 170 to 173; the two middle bytes keep their zeros.
    r[170] = 10;
    r[173] = lastMacByte;
    // The low byte comes first: 0x00 then 0x08 reads as 0x0800, the value FoundProp returns and
    // from which FoundProtocol gets 1.
    r[168] = 0x00;
    r[169] = 0x08;  // family 1
    // Also low byte first: 0x51 is 81, and the high byte at 245 stays 0.
    r[244] = 0x51;  // port 81
    return r;
}

TEST_F(SearchMembersTest, FoundGettersReadTheSelectedRecord) {
    for (uint8_t i = 1; i <= 3; ++i) {
        list().AppendUnlessListed(CameraRecord(i));
    }
    EXPECT_EQ(Get(id::SearchCount).i4(), 3);
    // FoundIndex counts from 0, so 1 selects the second record, the one built with 2.
    Put(id::FoundIndex, Variant::I4(1));
    EXPECT_EQ(GetText(id::FoundMACAddress), "0.0.0.0.0.2");
    EXPECT_EQ(GetText(id::FoundIPAddress), "10.0.0.2");
    EXPECT_EQ(GetText(id::FoundDeviceName), "Hall");
    EXPECT_EQ(Get(id::FoundProp).i4(), 0x0800);
    EXPECT_EQ(Get(id::FoundWebPort).i4(), 81);
    EXPECT_EQ(Get(id::FoundProtocol).i4(), 1);
    EXPECT_EQ(Get(id::FoundDevServerStatus).type(), VarType::I2);
}

// With three records the valid indexes are 0 to 2. The loop takes one index below the range and
// one above it, and leaves out -1, which has a meaning of its own and is checked at the end.
TEST_F(SearchMembersTest, WithoutASelectionTheGettersGiveEmptyValues) {
    for (uint8_t i = 1; i <= 3; ++i) {
        list().AppendUnlessListed(CameraRecord(i));
    }
    for (const int32_t index : {-2, 5}) {
        Put(id::FoundIndex, Variant::I4(index));
        for (const dispatch::DispId text :
             {id::FoundMACAddress, id::FoundIPAddress, id::FoundSubMask, id::FoundDefGateway,
              id::FoundDeviceName, id::FoundServerModel, id::FoundLocation, id::FoundFWVersion,
              id::FoundROMVersion, id::FoundHWVersion}) {
            EXPECT_EQ(GetText(text), "") << index << " " << text;
        }
        EXPECT_EQ(Get(id::FoundProp).i4(), 0);
        EXPECT_EQ(Get(id::FoundDevServerStatus).i2(), 0);
        EXPECT_EQ(Get(id::FoundWLANChanne).i4(), 0);
        // The web port is the exception among the numbers: without a selection it falls back to
        // 80, not to 0.
        EXPECT_EQ(Get(id::FoundWebPort).i4(), 80) << index;
        EXPECT_EQ(Get(id::FoundProtocol).i4(), 0);
    }
    EXPECT_EQ(Get(id::FoundMinChannel).i4(), 0);
    EXPECT_EQ(Get(id::FoundMaxChannel).i4(), 0) << "answers without a value of its own";

    // -1: the current device, whose web port is RemoteWebPort.
    Put(id::FoundIndex, Variant::I4(-1));
    Put(id::RemoteWebPort, Variant::I4(8088));
    EXPECT_EQ(Get(id::FoundWebPort).i4(), 8088);
    // The current device has a MAC even when none was set, so it reads as six zeros, where a
    // missing selection gives an empty text.
    EXPECT_EQ(GetText(id::FoundMACAddress), "0.0.0.0.0.0");
}

// The index decides even the type of the answer. FoundVariant gives a number at 0 and the text
// EMPTY at the other indexes tried; FoundString gives an empty text at 0 but a null one at 2.
TEST_F(SearchMembersTest, ExtendedInformationGettersBeforeAnyReply) {
    EXPECT_EQ(Call(id::FoundString, {Variant::I4(0)}).text().str(), "");
    EXPECT_TRUE(Call(id::FoundString, {Variant::I4(2)}).text().isNull()) << "no text of its own";
    const Variant type = Call(id::FoundVariant, {Variant::I4(0)});
    EXPECT_EQ(type.type(), VarType::I4);
    EXPECT_EQ(type.i4(), 0);
    EXPECT_EQ(Call(id::FoundVariant, {Variant::I4(2)}).text().str(), "EMPTY");
    EXPECT_EQ(Call(id::FoundVariant, {Variant::I4(-1)}).text().str(), "EMPTY");
}

TEST_F(SearchMembersTest, LocalTagsAsTexts) {
    Call(id::SetLocalUUID, {Variant::I4(0), Str("0.17.34.51.68.85.10.0.0.5")});
    EXPECT_EQ(Call(id::GetLocalUUID, {Variant::I4(0)}).text().str(), "0.17.34.51.68.85.10.0.0.5");
    // The number becomes the text "263", whose single part is cut to one byte: 263 - 256 = 7. The
    // nine parts not given become 0.
    Call(id::SetLocalUUID, {Variant::I4(3), Variant::I4(263)});  // a number converts to text
    EXPECT_EQ(Call(id::GetLocalUUID, {Variant::I4(3)}).text().str(), "7.0.0.0.0.0.0.0.0.0");
    // 10 and -1 lie outside the tags: reading there gives an empty text, and the write to 10 below
    // is ignored without an error.
    EXPECT_EQ(Call(id::GetLocalUUID, {Variant::I4(10)}).text().str(), "");
    EXPECT_EQ(Call(id::GetLocalUUID, {Variant::I4(-1)}).text().str(), "");
    Call(id::SetLocalUUID, {Variant::I4(10), Str("1.2.3")});
    // Two tags have been set by now, yet the count is still 0: LUUIDNum does not follow
    // SetLocalUUID and changes when the host writes it.
    EXPECT_EQ(Get(id::LUUIDNum).i4(), 0);
    Put(id::LUUIDNum, Variant::I4(4));
    EXPECT_EQ(Get(id::LUUIDNum).i4(), 4);
}

// The code given last is the HRESULT the call must return. The result must be 0 as well, so a host
// that looks only at the result also sees the failure.
TEST_F(SearchMembersTest, AbsentRequiredTextsFailWithInvalidArgument) {
    EXPECT_EQ(Call(id::SetIPAddress, {Null(), Str("255.255.255.0"), Str("")}, E_INVALIDARG).i4(),
              0);
    // The first text is good here, so the refusal comes from the null mask. A null third text
    // alone is no such error, as the last call of this test shows.
    EXPECT_EQ(Call(id::SetIPAddress, {Str("10.0.0.9"), Null(), Null()}, E_INVALIDARG).i4(), 0);
    EXPECT_EQ(Call(id::SetIPAddressMulticast, {Str("10.0.0.9"), Null(), Str(""), Variant::I4(0)},
                   E_INVALIDARG)
                  .i4(),
              0);
    EXPECT_EQ(Call(id::CheckPasswordMulticast, {Null(), Str("x")}, E_INVALIDARG).i4(), 0);
    // A text that is no address sends nothing and fails at once.
    EXPECT_EQ(Call(id::SetIPAddress, {Str("10.0.0.300"), Str("255.255.255.0"), Null()}).i4(), 0);
}

// The listed record is there to show that the mode is checked before the old results are cleared:
// a search that cleared first would leave a count of 0.
TEST_F(SearchMembersTest, AnUnknownSearchModeDoesNothing) {
    list().AppendUnlessListed(CameraRecord(1));
    EXPECT_EQ(Call(id::SearchDevice, {Variant::I4(5), Str("")}).i4(), 0);
    EXPECT_EQ(Get(id::SearchCount).i4(), 1) << "the list was not emptied";
}

TEST_F(SearchMembersTest, AnAddressPartOver255IsRefused) {
    Variant result;
    // 256 is the smallest part that no longer fits a byte, and the second address shows that a
    // name before the @ does not keep the address from being checked. S_FALSE is a success code,
    // so a host that tests only for failure will not notice the refusal.
    for (const char* address : {"10.0.0.300", "admin@10.0.0.256"}) {
        EXPECT_EQ(dispatch::InvokeMethod(control, id::IsLocalIP, {Str(address)}, &result), S_FALSE)
            << address;
    }
}

TEST_F(SearchMembersTest, CheckIpConnectsAndLetsGo) {
    // The port outlives the block, so the second call asks for the same port after the listener's
    // destructor has closed it: -1 while something listens, 0 afterwards.
    int port = 0;
    {
        testkit::LoopbackListener listener("silent camera");
        port = listener.port();
        EXPECT_EQ(Call(id::CheckIP, {Str("127.0.0.1"), Variant::I4(port)}).i4(), -1);
    }
    EXPECT_EQ(Call(id::CheckIP, {Str("127.0.0.1"), Variant::I4(port)}).i4(), 0);
}

// ---- Extended information over HTTP ----------------------------------------

class DevExtInfoTest : public SearchMembersTest {
protected:
    void SetUp() override {
        // The settings are written directly into the records. RemotePort leads to the test's
        // server; RemoteWebPort is left alone, because it is the value the replies are expected to
        // change. The short timeouts limit how long an unanswered request can hold a test.
        ConnectionSettings& c = *control.records().connection;
        c.RemoteHost.set(testkit::HttpServer::kHost);
        c.RemotePort = camera.port();
        c.TimeOut = 1;
        c.ConnTimeOut = 1;
    }
    // Content-Length is taken from the body itself, so bodies of any length, with any byte values
    // in them, arrive whole.
    void Serve(const std::string& path, const std::string& body) {
        camera.route(path, {"HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                            "\r\n\r\n" + body});
    }
    // A body whose little-endian 16-bit value at `offset` is `port`.
    static std::string PortAt(std::size_t offset, uint16_t port) {
        // PortAt(261, 8080) gives 261 letters A, then 0x90 and 0x1F, then ZZZZ. The letters on
        // both sides expose a wrong offset: one byte early would read 0x9041 (36929), one byte
        // late 0x5A1F (23071).
        std::string body(offset, 'A');
        body += static_cast<char>(port & 0xFF);
        body += static_cast<char>(port >> 8);
        return body + "ZZZZ";
    }

    testkit::HttpServer camera;
};

TEST_F(DevExtInfoTest, FamiliesFourAndFiveReadTheSerialAndTheWebPort) {
    struct Case {
        int32_t family;
        const char* serial;
        const char* info;
    };
    for (const Case c : {Case{4, "/goform/serial", "/goform/devextinfo"},
                         Case{5, "/goform/serial.cgi", "/goform/devextinfo.cgi"}}) {
        Serve(c.serial, "SN-0042");
        Serve(c.info, PortAt(261, 8080));
        Put(id::Protocol, Variant::I4(c.family));
        // Both rounds expect 8080, so the port is put back to 80 first; otherwise the second round
        // would pass on the value left by the first.
        Put(id::RemoteWebPort, Variant::I4(80));
        EXPECT_EQ(Call(id::GetDevExtInfo, {}).i4(), -1) << c.family;
        EXPECT_EQ(Get(id::RemoteWebPort).i4(), 8080) << c.family;
        EXPECT_EQ(GetText(id::DeviceSerialNo), "SN-0042") << c.family;
    }
}

TEST_F(DevExtInfoTest, FamilyThreeReadsTheInfoPage) {
    // This page holds the port at 262, one byte further on than the pages of families 4 and 5.
    Serve("/getInfo.asp", PortAt(262, 8181));
    Put(id::Protocol, Variant::I4(3));
    EXPECT_EQ(Call(id::GetDevExtInfo, {}).i4(), -1);
    EXPECT_EQ(Get(id::RemoteWebPort).i4(), 8181);
}

TEST_F(DevExtInfoTest, FailuresAndShortBodies) {
    Put(id::Protocol, Variant::I4(4));
    Put(id::RemoteWebPort, Variant::I4(80));
    EXPECT_EQ(Call(id::GetDevExtInfo, {}).i4(), 0) << "neither page is served";
    // The serial page is still not served, yet the call now succeeds: the information page decides
    // the result. Its 5 bytes end long before the port at 261 and 262.
    Serve("/goform/devextinfo", "short");
    EXPECT_EQ(Call(id::GetDevExtInfo, {}).i4(), -1);
    EXPECT_EQ(Get(id::RemoteWebPort).i4(), 80) << "a body too short for the port leaves it";
    Put(id::Protocol, Variant::I4(1));
    // The count is taken just before the call because the earlier calls have already made
    // requests; an unchanged count shows that family 1 fails without asking the camera.
    const std::size_t asked = camera.requests().size();
    EXPECT_EQ(Call(id::GetDevExtInfo, {}).i4(), 0);
    EXPECT_EQ(camera.requests().size(), asked) << "other families ask nothing";
}

// ---- Inside a namespace pair ------------------------------------------------

class SearchMembersInNamespace : public SearchMembersTest {
protected:
    // The pair must exist before its A side can be entered. The control is a fixture member and so
    // was built before this, outside the namespace; what its members open when called from here on
    // belongs to the A side.
    void SetUp() override {
        pair_ = std::make_unique<testkit::NetnsPair>();
        inA_.emplace(pair_->nameA());
    }
    void TearDown() override {
        // The reverse of SetUp: the test leaves the namespace before the pair is taken down.
        inA_.reset();
        pair_.reset();
    }
    const testkit::NetnsPair& pair() const { return *pair_; }
    // Describes a multicast camera on the B side, across the link from the control. The same
    // address is given as text and in parsed form, and the two must agree.
    testkit::MulticastCameraConfig McCamera() const {
        testkit::MulticastCameraConfig c;
        c.netns = pair().nameB();
        c.localAddress = pair().addressB();
        c.address = discovery::ParseIPv4(pair().addressB()).address;
        return c;
    }

private:
    std::unique_ptr<testkit::NetnsPair> pair_;
    std::optional<testkit::ScopedNetns> inA_;
};

TEST_F(SearchMembersInNamespace, LocalAdaptersAndSubnets) {
    EXPECT_EQ(Call(id::SearchLocalIP, {}).i4(), 1) << "the pair's adapter, no loopback";
    EXPECT_EQ(Call(id::GetLocalIP, {Variant::I4(0)}).text().str(), pair().addressA());
    EXPECT_EQ(Call(id::GetLocalMask, {Variant::I4(0)}).text().str(), "255.255.255.0");
    EXPECT_EQ(Call(id::GetLocalGW, {Variant::I4(0)}).text().str(), "0.0.0.0");
    const std::string mac = Call(id::GetLocalMAC, {Variant::I4(0)}).text().str();
    // The adapter's MAC is not known beforehand, so only its form is checked: six parts have five
    // dots.
    EXPECT_EQ(std::count(mac.begin(), mac.end(), '.'), 5) << mac;
    // Only index 0 is filled, so 1 is already past the end; the getters answer an empty text
    // there, not the zeros of a missing gateway.
    for (const int32_t outside : {1, 9, 10, -1}) {
        for (const dispatch::DispId member :
             {id::GetLocalIP, id::GetLocalMask, id::GetLocalGW, id::GetLocalMAC}) {
            EXPECT_EQ(Call(member, {Variant::I4(outside)}).text().str(), "")
                << member << " " << outside;
        }
    }
    EXPECT_EQ(Call(id::IsLocalIP, {Str("10.213.1.50")}).boolean(), 1);
    EXPECT_EQ(Call(id::IsLocalIP, {Str("10.213.9.50")}).boolean(), 0);
}

TEST_F(SearchMembersInNamespace, ExtendedInformationByBroadcastSetsFamilyAndPort) {
    testkit::DiscoveryCameraConfig config;
    config.netns = pair().nameB();
    config.flags = 0x0700;
    // With the same flags, the device type picks the family: 3 leads to family 5 here, while 0
    // leads to family 4 in the next test.
    config.deviceType = 3;
    config.extendedWebPort = 8443;
    config.firstText = "model text";
    testkit::DiscoveryCamera camera(config);
    list().AppendUnlessListed(discovery::RecordFromBytes(std::vector<uint8_t>(246, 0)));
    Put(id::MACAddress, Str(discovery::FormatMac(config.mac)));
    EXPECT_EQ(Call(id::DevExtInfBroadcast, {}).i4(), -1);
    EXPECT_EQ(Get(id::Protocol).i4(), 5);
    EXPECT_EQ(Get(id::RemoteWebPort).i4(), 8443);
    // Index 0 of both getters, empty and 0 before any reply, now holds the text and the device
    // type the camera sent.
    EXPECT_EQ(Call(id::FoundString, {Variant::I4(0)}).text().str(), "model text");
    EXPECT_EQ(Call(id::FoundVariant, {Variant::I4(0)}).i4(), 3);
}

TEST_F(SearchMembersInNamespace, FoundProtocolAsksAListedWebCamera) {
    testkit::DiscoveryCameraConfig config;
    config.netns = pair().nameB();
    config.flags = 0x0700;
    config.deviceType = 0;  // family 4
    testkit::DiscoveryCamera camera(config);
    testkit::MulticastCamera multicast(McCamera());
    // In mode 0 the replies are in the list when the call returns, so the count can be checked at
    // once. Mode 1, used in the next test, returns while its searches still run.
    EXPECT_EQ(Call(id::SearchDevice, {Variant::I4(0), Str("")}).i4(), -1);
    ASSERT_EQ(Get(id::SearchCount).i4(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        Put(id::FoundIndex, Variant::I4(i));
        // The two replies can arrive in either order, so each entry is recognised by its server
        // model and not by its index.
        if (GetText(id::FoundServerModel) == "N/A") {
            EXPECT_EQ(Get(id::FoundProtocol).i4(), 3);
            EXPECT_EQ(Get(id::RemoteWebPort).i4(), 8081);
        } else {
            // Reading FoundProtocol is more than a read: it also sets RemoteWebPort and, for this
            // camera, MACAddress. It must come before the checks of those two.
            EXPECT_EQ(Get(id::FoundProtocol).i4(), 4);
            EXPECT_EQ(Get(id::MACAddress).text().str(), discovery::FormatMac(config.mac))
                << "the entry's MAC became the target";
            EXPECT_EQ(Get(id::RemoteWebPort).i4(), 8080);
        }
    }
}

TEST_F(SearchMembersInNamespace, DestroyingTheControlEndsARunningSearch) {
    testkit::DiscoveryCameraConfig config;
    config.netns = pair().nameB();
    testkit::DiscoveryCamera camera(config);
    camera.InjectFault(testkit::KitFault::Drop, 10);
    testkit::MulticastCamera multicast(McCamera());
    ControlSettings settings;
    // The bound is shorter than the searches' own wait, so threads that were not woken would
    // outlast it and still hold the records.
    settings.workerStopBound = 2s;
    // The test uses a control of its own because it has to destroy it midway, which the fixture's
    // member does not allow.
    auto server = std::make_unique<ImageServer>(settings);
    // A weak pointer watches the search records without keeping them alive; a shared one would
    // itself stop them from expiring.
    const std::weak_ptr<FoundDevices> devices = server->records().devices;
    Variant result;
    ASSERT_EQ(dispatch::InvokeMethod(*server, id::SearchDevice, {Variant::I4(1), Str("")}, &result),
              S_OK);
    EXPECT_EQ(result.i4(), -1);
    // Both searches must have sent their request before the control goes; otherwise it might end
    // before they were under way and the test would show nothing.
    ASSERT_TRUE(camera.WaitForRequests(1, testkit::kPatience));
    ASSERT_TRUE(multicast.WaitForRequests(1, testkit::kPatience));
    // Both searches now wait 5 to 6 s for more replies; the control's end
    // stops them, so their threads end within the bound and let go of the
    // search records instead of being left behind.
    server.reset();
    EXPECT_TRUE(devices.expired());
}

TEST_F(SearchMembersInNamespace, TheMulticastPasswordNeverReachesTheDebugOutput) {
    testkit::MulticastCamera camera(McCamera());
    testkit::EnvironmentGuard env;
    env.set("PV_DEBUG_OUTPUT", "1");
    const std::string password = "Pelican-Quartz-42";
    int32_t accepted = 0;
    const std::string output = testkit::CapturedErrorOutput([&] {
        EXPECT_EQ(Call(id::SearchCameraMulticast, {}).i4(), 1);
        Put(id::MACAddress, Str(discovery::FormatMac(McCamera().mac)));
        Put(id::RemoteHost, Str(pair().addressB()));
        // The refused password contains the text searched for below, so printing it whole or
        // without its prefix would be found.
        Call(id::CheckPasswordMulticast, {Str("admin"), Str("wrong-" + password)});
        accepted = Call(id::CheckPasswordMulticast, {Str("admin"), Str("secret")}).i4();
    });
    EXPECT_EQ(accepted, -1);
    // Guards the two checks after it: with the debug output off or not captured, they would pass
    // on an empty text.
    EXPECT_NE(output.find("CheckPasswordMulticast step"), std::string::npos) << output;
    EXPECT_EQ(output.find(password), std::string::npos) << output;
    EXPECT_EQ(output.find("secret"), std::string::npos) << output;
    EXPECT_EQ(GetText(id::Password), "secret") << "the member keeps the password it checked";
}

}  // namespace
}  // namespace pv::imagecontrol
