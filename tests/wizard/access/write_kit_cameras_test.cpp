// Writing a camera through the real image control against the kit's cameras,
// as each camera receives it: the family-0 camera's configuration block
// (inside a namespace the test makes), the Ulvond camera's tagged commands
// and the web-form cameras' posts. Each camera is read first, as the wizard
// does, so that the control is set for it; then the working copy is edited
// and written, and the test looks at what the camera holds and what it was
// sent. Refusals come from the cameras' own fault switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app_environment.h"
#include "camera_tables.h"
#include "discovery_camera.h"
#include "http_server.h"
#include "kit_base64.h"
#include "kit_camera_row.h"
#include "netns_pair.h"
#include "read_setup.h"
#include "settings_fields.h"
#include "ulvond_camera.h"
#include "web_form_camera.h"
#include "wizard/access/administrator_login.h"
#include "wizard/access/read_camera_config.h"
#include "wizard/access/write_camera_config.h"
#include "wizard_access_fixture.h"

namespace pv::wizard {
namespace {

using test::BlockImage;
using testkit::FormParameter;
using testkit::HttpServer;
using testkit::WebFormCamera;

// The derived fixtures share one path: read the camera so that cam and settings are set for it,
// edit settings, call Write, then compare what the camera holds and was sent. A second write in
// one test starts from what the first one left.
class KitCameraWriteTest : public test::KitCameraRowSetUp {
protected:
    // Writes the working copy; the hourglass shows while it runs and the
    // pointer is back to normal after it, whatever the outcome.
    WriteOutcome Write(bool passwordChanged) {
        // Drops what the read before it recorded, so that the pointer changes and boxes checked
        // below belong to this write alone.
        runtime.ClearRecords();
        const WriteOutcome outcome = WriteCameraConfig({*cam, runtime, settings, passwordChanged});
        const auto& changes = runtime.PointerChanges();
        EXPECT_TRUE(!changes.empty() && changes.front().shape == ui::PointerShape::Hourglass);
        EXPECT_EQ(runtime.Pointer(), ui::PointerShape::Default);
        EXPECT_TRUE(runtime.Boxes().empty()) << "the write itself shows nothing";
        return outcome;
    }

    // New network settings and a new account, as pages 2 and 3 leave them.
    void NewNetworkAndAccount() {
        // None of these equals what WirelessBlock puts into the camera, so a field that the write
        // skipped shows up. AdminID is not set here; a test that needs a certain name sets it
        // itself.
        settings.IPAddress = "10.213.1.9";
        settings.SubnetMask = "255.255.0.0";
        settings.DefaultGateway = "10.213.1.1";
        settings.PrimaryDNS = "10.213.1.54";
        settings.SecondaryDNS = "10.213.1.55";
        settings.AdminPassword = "newpw";
    }

    // Every wireless choice of the newer pages, as they leave the working copy.
    struct WirelessChoice {
        std::string enable;
        std::int32_t connectionMode = 0;
        std::string ssid;
        std::int32_t channel = 0;
        std::int32_t securityMode = 0;
        std::int32_t authentication = 0;
        std::int32_t encryption = 0;
        std::int32_t keyFormat = 0;
        std::int32_t defaultKey = 0;
        std::array<std::string, 4> keys;
        std::string preSharedKey;
    };
    // Assigns every member, so one that a test leaves out of its initializer overwrites the value
    // just read with 0 or an empty text. The keys are counted from 0 here and from 1 in the
    // working copy: keys[0] becomes WepKey1.
    void ChooseWireless(const WirelessChoice& w) {
        settings.WirelessEnable = w.enable;
        settings.ConnectionMode = w.connectionMode;
        settings.SSID = w.ssid;
        settings.Channel = w.channel;
        settings.SecurityMode = w.securityMode;
        settings.Authentication = w.authentication;
        settings.EncryptionMode = w.encryption;
        settings.KeyFormat = w.keyFormat;
        settings.DefaultKey = w.defaultKey;
        settings.WepKey1 = w.keys[0];
        settings.WepKey2 = w.keys[1];
        settings.WepKey3 = w.keys[2];
        settings.WepKey4 = w.keys[3];
        settings.PreSharedKey = w.preSharedKey;
    }
};

// ---- Families 0 and 1: the configuration block ------------------------------

// The block's fields at their offsets, as the firmware keeps them.
struct BlockView {
    discovery::Bytes bytes;

    // Low byte first: the bytes 0D 84 read as 0x840D. There is no range check, so at + 1 must lie
    // inside the block.
    std::uint16_t Word(std::size_t at) const { return bytes[at] | (bytes[at + 1] << 8); }
    // Two words, the low one first: 0x050005 is held as 05 00 05 00, so both words read 0x0005.
    std::uint32_t Long(std::size_t at) const { return Word(at) | (Word(at + 2) << 16); }
    // Cuts the field at its first zero byte, so old characters behind a shorter new text are not
    // seen. A text that fills the field has no zero byte; find then returns npos and the whole
    // field is kept.
    std::string Text(std::size_t at, std::size_t size) const {
        std::string text(bytes.begin() + at, bytes.begin() + at + size);
        return text.substr(0, text.find('\0'));
    }
    std::string Address(std::size_t at) const {
        return std::to_string(bytes[at]) + "." + std::to_string(bytes[at + 1]) + "." +
               std::to_string(bytes[at + 2]) + "." + std::to_string(bytes[at + 3]);
    }
};

// Offsets of the fields the write sets.
constexpr std::size_t kAddressMode = 160, kAdminId = 140, kAdminPassword = 152, kAddress = 162,
                      kMask = 166, kGateway = 170, kPrimaryDns = 174, kSecondaryDns = 178;
// Each key field is 14 bytes long, but the keys are not evenly spaced: key 1 ends at 2362 + 14 =
// 2376, where the four bytes with the lengths of keys 2 to 4 begin, and key 2 follows at 2380. The
// length of key 1 is in the low byte of the WEP flag word instead.
constexpr std::size_t kConnectionMode = 2320, kSsid = 2322, kChannel = 2358, kWepFlags = 2360,
                      kKey1 = 2362, kKeyLengths = 2376, kKey2 = 2380, kKey3 = 2394, kKey4 = 2408,
                      kWpaFlags = 2436, kPreSharedKey = 2438, kAuthentication = 3866;

// A camera with a wireless interface on DHCP, WEP on with key 3 the default
// one, ASCII keys of 13 bytes; with a pre-shared key it takes the newer
// wireless pages.
BlockImage WirelessBlock(bool preSharedKey) {
    BlockImage block;
    // Bit 29 of this field marks a wireless interface; the test without wireless clears the field
    // to get WirelessSupport "False".
    block.Long(40, 1u << 29);
    block.Word(kAddressMode, 0x0402 | 0x0002);  // DHCP
    block.Text(kAdminId, "admin");
    block.Text(kAdminPassword, "pw");
    block.Address(kAddress, {10, 213, 1, 2});
    block.Address(kMask, {255, 255, 255, 0});
    block.Address(kGateway, {10, 213, 1, 254});
    block.Address(kPrimaryDns, {10, 213, 1, 53});
    block.Word(kConnectionMode, 2);
    block.Text(kSsid, "kitnet");
    block.Word(kChannel, 11);
    // Comes to 0x840D: bit 15 switches WEP on, bits 9 and 10 hold the default key counted from 0
    // (0x0400 is 2, the third key) and the low byte is the length of key 1.
    block.Word(kWepFlags, 0x8000 | 0x0400 | 13);
    block.Text(kKey1, "thirteen-key1");
    block.Long(kKeyLengths, 0x0D0D0D);
    block.Word(kAuthentication, 1);
    // These fields decide which layout the tests meet: with them the read leaves WpaCapable at -1,
    // without them at 0, and the write follows the newer or the older layout accordingly.
    if (preSharedKey) {
        block.Word(kWpaFlags, 0x0001);
        block.Text(kPreSharedKey, "pre-shared");
    }
    return block;
}

class BlockCameraWriteTest : public KitCameraWriteTest {
protected:
    BlockCameraWriteTest() {
        config.netns = pair.nameA();
        camera = std::make_unique<testkit::DiscoveryCamera>(config);
    }
    // Replaces the whole block and the working copy, so that cases run one after another on the
    // same camera do not inherit flags or keys. An ASSERT that fails here ends this helper only,
    // not the calling test.
    void ReadBlockCamera(const BlockImage& block, std::int32_t family = 0) {
        camera->setConfigBlock(block.bytes());
        settings = {};
        ASSERT_TRUE(ReadRow(family, 80));
        ExpectNothingShown();
    }
    BlockView Held() const { return {camera->configBlock()}; }

    // The order of these members matters: the namespace pair has to exist before inside enters it,
    // and destruction in reverse order ends the camera first, then leaves the namespace and only
    // then drops the pair.
    testkit::NetnsPair pair;
    testkit::ScopedNetns inside{pair.nameA()};
    testkit::DiscoveryCameraConfig config;
    std::unique_ptr<testkit::DiscoveryCamera> camera;
};

TEST_F(BlockCameraWriteTest, NewerLayoutSecurityKeysAndDefaultKeyInTheFlagWords) {
    // Each case starts from the flag word 0x840D. In the first, security 2 clears bit 15 and
    // default key 0 clears bits 9 and 10, so 13 is left. With default key 7 only bit 15 goes,
    // which leaves 0x040D. The low byte stays at the 13 that was read, although the new key 1 is
    // five long.
    const struct {
        std::int32_t family;
        std::int32_t securityMode;
        std::int32_t keyFormat;  // the newer pages: 0 HEX, else ASCII
        std::int32_t defaultKey;
        std::uint16_t wepFlags;  // field 31 as written
        std::uint16_t wpaFlags;  // field 82 as written
    } cases[] = {
        // Pre-shared key: WPA bit 1 on, WEP off in both words.
        {0, 2, 1, 0, 13, 0x0002},
        // WEP: bit 15 and WPA bit 0; default key 2 into bits 9 and 10.
        {0, 1, 1, 2, 0x8000 | 0x0400 | 13, 0x0001},
        {1, 1, 1, 1, 0x8000 | 0x0200 | 13, 0x0001},
        {0, 1, 1, 3, 0x8000 | 0x0600 | 13, 0x0001},
        // No security: both words cleared; a default key out of range
        // leaves bits 9 and 10 as the camera had them.
        {0, 0, 1, 7, 0x0400 | 13, 0x0000},
        // HEX keys: bit 8.
        {0, 1, 0, 0, 0x8000 | 0x0100 | 13, 0x0001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("family " + std::to_string(c.family) + " security " +
                     std::to_string(c.securityMode) + " format " + std::to_string(c.keyFormat) +
                     " default key " + std::to_string(c.defaultKey));
        const int resetsBefore = camera->resets();
        ReadBlockCamera(WirelessBlock(true), c.family);
        ASSERT_EQ(settings.WpaCapable, -1);
        NewNetworkAndAccount();
        settings.ConnectionMode = 0;
        settings.SSID = "othernet";
        settings.Channel = 6;
        settings.Authentication = 2;
        settings.SecurityMode = c.securityMode;
        settings.KeyFormat = c.keyFormat;
        settings.DefaultKey = c.defaultKey;
        // A HEX key is typed as two digits a byte, so these ten digits stand for the five bytes 1
        // to 5; an ASCII key is written as it stands.
        settings.WepKey1 = c.keyFormat == 0 ? "0102030405" : "key-1";
        settings.WepKey2 = c.keyFormat == 0 ? "" : "key-2";
        settings.WepKey3 = "";
        settings.WepKey4 = c.keyFormat == 0 ? "" : "key-4";
        // Counted from the low byte: key 2 has 5, key 3 has 0 and key 4 has 5. The HEX case leaves
        // keys 2 and 4 empty and still expects this value in the camera, so the write takes it
        // from the working copy and does not work it out from the texts.
        settings.KeyLengths = 0x050005;
        settings.PreSharedKey = "new-pre-shared";

        const WriteOutcome outcome = Write(false);
        EXPECT_TRUE(outcome.Written()) << outcome.failure;
        const BlockView held = Held();
        EXPECT_EQ(held.Word(kConnectionMode), 0);
        EXPECT_EQ(held.Text(kSsid, 36), "othernet");
        EXPECT_EQ(held.Word(kChannel), 6);
        EXPECT_EQ(held.Word(kWepFlags), c.wepFlags);
        EXPECT_EQ(held.Word(kWpaFlags), c.wpaFlags);
        EXPECT_EQ(held.Word(kAuthentication), 2);
        EXPECT_EQ(held.Long(kKeyLengths), 0x050005u);
        EXPECT_EQ(held.Text(kPreSharedKey, 64), "new-pre-shared");
        if (c.keyFormat == 0) {
            const std::uint8_t hex[] = {1, 2, 3, 4, 5};
            EXPECT_EQ(std::memcmp(held.bytes.data() + kKey1, hex, 5), 0);
        } else {
            EXPECT_EQ(held.Text(kKey1, 14), "key-1");
            EXPECT_EQ(held.Text(kKey2, 14), "key-2");
            EXPECT_EQ(held.Text(kKey3, 14), "");
            EXPECT_EQ(held.Text(kKey4, 14), "key-4");
        }
        // A camera on DHCP is switched to its fixed address.
        EXPECT_EQ(held.Word(kAddressMode), 20497);
        EXPECT_EQ(held.Address(kAddress), "10.213.1.9");
        // The new password arrives although Write was given false: here it is a field of the block
        // and travels with it. The web-form cameras get theirs in a request of its own, which
        // passwordChanged controls.
        EXPECT_EQ(held.Text(kAdminPassword, 8), "newpw");
        EXPECT_EQ(camera->resets(), resetsBefore + 1);
    }
}

// The test leaves SecurityMode and DefaultKey as the read set them, from a word with WEP off and
// key 4 the default; still both cases expect bit 15 set and bits 9 and 10 clear.
TEST_F(BlockCameraWriteTest, OlderLayoutAlwaysSwitchesWepOnWithKeyOneTheDefault) {
    const struct {
        std::int32_t keyFormat;  // the older pages: 1 HEX, else ASCII
        std::uint16_t wepFlags;
    } cases[] = {
        {1, 0x8000 | 0x0100 | 13},
        {0, 0x8000 | 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("format " + std::to_string(c.keyFormat));
        // The starting word is 0x070D. HEX keys turn it into 0x810D; ASCII keys clear bit 8 as
        // well and give 0x800D.
        BlockImage block = WirelessBlock(false);
        block.Word(kWepFlags, 0x0600 | 0x0100 | 13);  // WEP off, default key 4, HEX
        ReadBlockCamera(block);
        ASSERT_EQ(settings.WpaCapable, 0);
        settings.ConnectionMode = 1;
        settings.KeyFormat = c.keyFormat;
        settings.WepKey1 = c.keyFormat == 1 ? "0102030405" : "abcde";

        const WriteOutcome outcome = Write(false);
        EXPECT_TRUE(outcome.Written()) << outcome.failure;
        const BlockView held = Held();
        EXPECT_EQ(held.Word(kConnectionMode), 1);
        EXPECT_EQ(held.Word(kWepFlags), c.wepFlags);
        if (c.keyFormat == 0) {
            EXPECT_EQ(held.Text(kKey1, 14), "abcde");
        }
        EXPECT_EQ(held.Word(kWpaFlags), 0) << "the older layout leaves the WPA word";
    }
}

TEST_F(BlockCameraWriteTest, WithoutWirelessOnlyTheAccountAndNetworkFieldsChange) {
    BlockImage block = WirelessBlock(true);
    block.Long(40, 0);  // no wireless interface
    ReadBlockCamera(block);
    ASSERT_EQ(settings.WirelessSupport, "False");
    const discovery::Bytes before = camera->configBlock();
    NewNetworkAndAccount();
    settings.AdminID = "boss";
    // Wireless values that must not reach the camera.
    settings.SSID = "ignored";
    settings.SecurityMode = 2;

    const WriteOutcome outcome = Write(true);
    EXPECT_TRUE(outcome.Written()) << outcome.failure;
    const BlockView held = Held();
    // Each byte outside the written fields must be as before. The three ranges join up: account
    // name 140 to 151, password 152 to 159, address mode and addresses 160 to 181, so nothing from
    // 182 on may change. The first two bytes are not compared.
    for (std::size_t at = 2; at < before.size(); ++at) {
        const bool written = (at >= kAdminId && at < kAdminId + 12) ||
                             (at >= kAdminPassword && at < kAdminPassword + 8) ||
                             (at >= kAddressMode && at < kSecondaryDns + 4);
        if (!written && held.bytes[at] != before[at]) {
            ADD_FAILURE() << "byte " << at << " changed";
            break;
        }
    }
    EXPECT_EQ(held.Text(kAdminId, 12), "boss");
    EXPECT_EQ(held.Text(kAdminPassword, 8), "newpw");
    EXPECT_EQ(held.Address(kAddress), "10.213.1.9");
    EXPECT_EQ(held.Address(kMask), "255.255.0.0");
    EXPECT_EQ(held.Address(kGateway), "10.213.1.1");
    EXPECT_EQ(held.Address(kPrimaryDns), "10.213.1.54");
    EXPECT_EQ(held.Address(kSecondaryDns), "10.213.1.55");
    // 20497 is 0x5011: the bit for a fixed address, 0x0001, is set and both DHCP bits, 0x0402, are
    // clear.
    EXPECT_EQ(held.Word(kAddressMode), 20497);
    EXPECT_EQ(camera->resets(), 1);
}

TEST_F(BlockCameraWriteTest, ABlockRefusedOnceIsSentAgainAndRefusedTwiceStopsBeforeTheRestart) {
    ReadBlockCamera(WirelessBlock(true));
    NewNetworkAndAccount();
    // The control tries each page three times within one send.
    constexpr int kTriesPerSend = 3;
    // Three bad answers use up the control's tries within the first send; the second send then
    // meets a camera that answers normally.
    camera->InjectFault(testkit::KitFault::BadStatus, kTriesPerSend, false, 2);
    WriteOutcome outcome = Write(false);
    EXPECT_TRUE(outcome.Written()) << outcome.failure;
    EXPECT_EQ(camera->resets(), 1);

    // Six bad answers use up both sends, three tries each. The write gives up with a failure text
    // that names the step, and the restart that would follow is not asked for, so the count stays
    // at the 1 from the first write.
    camera->InjectFault(testkit::KitFault::BadStatus, 2 * kTriesPerSend, false, 2);
    outcome = Write(false);
    EXPECT_FALSE(outcome.Written());
    EXPECT_NE(outcome.failure.find("settings block"), std::string::npos) << outcome.failure;
    EXPECT_EQ(camera->resets(), 1) << "no restart after a refused write";
}

// ---- Family 3: tagged commands ---------------------------------------------

using testkit::UlvondCommand;

// The camera is reached in two ways: the web server tells the control the port number, and the
// commands go to that port as packets. readPackets marks where the packets of the read end, so
// that Sent shows the write alone.
class UlvondWriteTest : public KitCameraWriteTest {
protected:
    void Start(bool wireless) {
        testkit::UlvondCameraConfig config;
        config.status[81] = wireless ? 1 : 0;
        config.values = test::UlvondReplies();
        // The camera comes first because its packet port, which the route below has to name, is
        // known only once it exists.
        camera = std::make_unique<testkit::UlvondCamera>(web, config);
        web.route("/getPort.asp",
                  {testkit::HttpText("HTTP/1.0 200 OK", {"Content-Type: text/plain"},
                                     "MD-CONTROL-PORT=6000@MD-STREAM-PORT=6001@PLX-SERVER-PORT=" +
                                         std::to_string(camera->packetPort()) + "@")});
        ASSERT_TRUE(ReadRow(3, web.port()));
        ExpectNothingShown();
        settings.AdminID = "admin";
        NewNetworkAndAccount();
        readPackets = camera->packets().size();
    }
    std::vector<UlvondCommand> Sent() const { return camera->commands(readPackets); }

    HttpServer web;
    std::unique_ptr<testkit::UlvondCamera> camera;
    std::size_t readPackets = 0;
};

// In the order of sending: the new IP address, command 24, goes last, after the mask, the gateway
// and both DNS servers. The tests compare whole lists, so a missing, extra or misplaced command
// fails.
const std::vector<UlvondCommand> kUlvondNetwork = {
    {23, "0"},           {26, "255.255.0.0"}, {27, "10.213.1.1"},
    {28, "10.213.1.54"}, {29, "10.213.1.55"}, {24, "10.213.1.9"},
};

// The wireless choices go out between the account and the network. Command 55 goes before 54, and
// the empty key 3 is sent as command 61 with an empty text, not left out. The account is sent here
// though Write was given false; without a wireless interface false keeps it back, as the next test
// shows.
TEST_F(UlvondWriteTest, WirelessCommandsInOrderThenTheNetworkAndNoRestart) {
    Start(true);
    ChooseWireless({.enable = "1",
                    .connectionMode = 2,
                    .ssid = "othernet",
                    .channel = 13,
                    .securityMode = 2,
                    .authentication = 3,
                    .encryption = 1,
                    .keyFormat = 1,
                    .defaultKey = 0,
                    .keys = {"k-one", "k-two", "", "k-four"},
                    .preSharedKey = "a pre-shared key"});
    const WriteOutcome outcome = Write(false);
    EXPECT_TRUE(outcome.Written()) << outcome.failure;
    std::vector<UlvondCommand> expected = {
        {46, "admin/newpw"}, {50, "1"},     {51, "2"}, {52, "othernet"}, {53, "13"},
        {55, "2"},           {54, "0"},     {56, "1"}, {57, "1"},        {58, "1"},
        {59, "k-one"},       {60, "k-two"}, {61, ""},  {62, "k-four"},   {63, "a pre-shared key"},
    };
    expected.insert(expected.end(), kUlvondNetwork.begin(), kUlvondNetwork.end());
    EXPECT_EQ(Sent(), expected);
}

TEST_F(UlvondWriteTest, ANewPasswordIsSentWithoutWirelessToo) {
    for (const bool passwordChanged : {true, false}) {
        SCOPED_TRACE(passwordChanged ? "password changed" : "password kept");
        Start(false);
        ASSERT_EQ(settings.WirelessSupport, "0");
        const WriteOutcome outcome = Write(passwordChanged);
        EXPECT_TRUE(outcome.Written()) << outcome.failure;
        std::vector<UlvondCommand> expected;
        if (passwordChanged) {
            expected.push_back({46, "admin/newpw"});
        }
        expected.insert(expected.end(), kUlvondNetwork.begin(), kUlvondNetwork.end());
        EXPECT_EQ(Sent(), expected);
    }
}

TEST_F(UlvondWriteTest, ACommandRefusedOnceIsSentAgainAndRefusedTwiceStopsTheWrite) {
    Start(false);
    camera->refuseNextCommands(1, 27);
    WriteOutcome outcome = Write(false);
    EXPECT_TRUE(outcome.Written()) << outcome.failure;
    std::vector<UlvondCommand> expected = kUlvondNetwork;
    // A refused command is recorded as well. Putting a second command 27 in front of the one at
    // index 2 gives 23, 26, 27, 27, 28, 29, 24.
    expected.insert(expected.begin() + 2, {27, "10.213.1.1"});
    EXPECT_EQ(Sent(), expected);

    readPackets = camera->packets().size();
    // One refusal counts for one send here, so two are enough to fail the write. Commands 28, 29
    // and 24 are then not sent.
    camera->refuseNextCommands(2, 27);
    outcome = Write(false);
    EXPECT_FALSE(outcome.Written());
    EXPECT_NE(outcome.failure.find("default gateway (command 27)"), std::string::npos)
        << outcome.failure;
    EXPECT_EQ(Sent(), (std::vector<UlvondCommand>{
                          {23, "0"}, {26, "255.255.0.0"}, {27, "10.213.1.1"}, {27, "10.213.1.1"}}));

    readPackets = camera->packets().size();
    // The account goes before the network commands, so a write that fails on it sends nothing but
    // the two tries.
    camera->refuseNextCommands(2, 46);
    outcome = Write(true);
    EXPECT_NE(outcome.failure.find("administrator account"), std::string::npos) << outcome.failure;
    EXPECT_EQ(Sent().size(), 2u) << "nothing after the refused account";
}

// ---- Families 4 and 5: web forms ---------------------------------------------

std::vector<FormParameter> Parameters(std::span<const test::PageParameter> page) {
    std::vector<FormParameter> parameters;
    for (const test::PageParameter& p : page) {
        parameters.push_back({std::string(p.name), std::string(p.value)});
    }
    return parameters;
}

// The tests look at the result in three ways: the list of requests, the single values and password
// the camera holds, and a second read through the control. The member seen separates the requests
// of one step from those before it.
class WebFormWriteTest : public KitCameraWriteTest {
protected:
    void Start(testkit::WebFormCameraConfig config) {
        // Read before config is moved from in the next line.
        const std::int32_t family = config.family;
        camera = std::make_unique<WebFormCamera>(web, std::move(config));
        ASSERT_TRUE(ReadRow(family, web.port()));
        ExpectNothingShown();
        settings.AdminID = "admin";
        NewNetworkAndAccount();
    }
    // Everything the camera was sent since the last call.
    std::vector<testkit::FormRequest> Requests() {
        // Returns what is new and moves the mark behind it. A call whose result is dropped, as
        // just before a write, makes the next call list the write's requests alone.
        const std::vector<testkit::FormRequest> all = camera->requests();
        std::vector<testkit::FormRequest> fresh(all.begin() + seen, all.end());
        seen = all.size();
        return fresh;
    }
    static std::vector<std::string> Paths(const std::vector<testkit::FormRequest>& requests) {
        std::vector<std::string> paths;
        for (const auto& r : requests) {
            paths.push_back(r.method + " " + r.path + (r.refused ? " refused" : ""));
        }
        return paths;
    }
    // The web-form login of the administrator page, through a control of its
    // own, accepts `password` for "admin".
    bool LogsIn(const std::string& password) {
        const std::unique_ptr<ImageControlClient> webCam =
            test::ControlAtSearchRow(settings.Protocol, web.port());
        ZelViewerClient zelViewer{kit::MakeFakeZelViewer()};
        // The login works on a copy, so whatever it sets leaves the test's working copy alone.
        CameraSettings copy = settings;
        AdminLoginAccess access{*cam, *webCam, zelViewer, copy};
        return LoginAdministrator(access, "admin", password) == AdminLoginOutcome::Accepted;
    }
    // Reads the camera again into a fresh working copy.
    CameraSettings ReadAgain(std::int32_t family) {
        // The member itself is replaced, not just a local copy: edits made before are gone, and a
        // test that writes again has to set its values anew.
        settings = {};
        EXPECT_TRUE(ReadRow(family, web.port()));
        return settings;
    }

    HttpServer web;
    std::unique_ptr<WebFormCamera> camera;
    std::size_t seen = 0;
};

testkit::WebFormCameraConfig GoformCamera() {
    testkit::WebFormCameraConfig config;
    config.family = 4;
    config.network = {{"Policy", "1"},         {"StaticIp", "10.4.0.9"},
                      {"Gateway", "10.4.0.1"}, {"SubnetMask", "255.255.0.0"},
                      {"Primary", "10.4.0.2"}, {"Second", "10.4.0.3"}};
    config.wireless = {{"WlanEnabled", "1"}, {"Mode", "1"},       {"ESSID", "kitnet"},
                       {"Channel", "3"},     {"Encryption", "2"}, {"Key", "a2l0LWtleQ=="},
                       {"KeyFormat", "1"}};
    return config;
}

TEST_F(WebFormWriteTest, GoformCameraHoldsThePostedFormAndTheNewPassword) {
    Start(GoformCamera());
    settings.ConnectionMode = 0;  // no channel in this mode
    settings.SSID = "othernet";
    // Set although the mode has no channel: the posted form must not contain it, and the camera
    // must still hold 3 afterwards.
    settings.Channel = 11;
    settings.EncryptionMode = 1;
    settings.WepKey1 = "abcde";
    settings.KeyFormat = 0;
    Requests();
    WriteOutcome outcome = Write(true);
    EXPECT_TRUE(outcome.Written()) << outcome.failure;
    EXPECT_EQ(Paths(Requests()),
              (std::vector<std::string>{"POST /cgi-bin/network_cfg.cgi", "POST /goform/users_cfg",
                                        "GET /cgi-bin/reboot.cgi"}));
    const std::vector<std::string> posts = camera->postsTo("/cgi-bin/network_cfg.cgi");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].find("Channel="), std::string::npos) << posts[0];
    EXPECT_EQ(camera->value("Policy"), "Static");
    EXPECT_EQ(camera->value("Key"), testkit::KitBase64("abcde"));
    EXPECT_EQ(camera->value("Channel"), "3");
    EXPECT_EQ(camera->password(), "newpw");
    EXPECT_EQ(camera->resets(), 1);
    EXPECT_TRUE(LogsIn("newpw"));
    EXPECT_FALSE(LogsIn("secret"));
    // Comes back through the wizard's own read, so both directions have to agree, for example on
    // the key format changed from 1 to 0.
    test::ExpectFields(ReadAgain(4), {{"IPAddress", "10.213.1.9"},
                                      {"SubnetMask", "255.255.0.0"},
                                      {"DefaultGateway", "10.213.1.1"},
                                      {"PrimaryDNS", "10.213.1.54"},
                                      {"SecondaryDNS", "10.213.1.55"},
                                      {"ConnectionMode", "0"},
                                      {"SSID", "othernet"},
                                      {"EncryptionMode", "1"},
                                      {"WepKey1", "abcde"},
                                      {"KeyFormat", "0"}});

    // In connection mode 1 the channel goes along; a kept password is not
    // sent. (The read just fetched the form the password's request had
    // emptied.)
    NewNetworkAndAccount();
    settings.ConnectionMode = 1;
    settings.Channel = 11;
    Requests();
    outcome = Write(false);
    EXPECT_TRUE(outcome.Written()) << outcome.failure;
    EXPECT_EQ(Paths(Requests()), (std::vector<std::string>{"POST /cgi-bin/network_cfg.cgi",
                                                           "GET /cgi-bin/reboot.cgi"}));
    EXPECT_EQ(camera->value("Channel"), "11");
}

TEST_F(WebFormWriteTest, GoformRefusalsStopBeforeTheRestart) {
    Start(GoformCamera());
    // The cases build on each other and must stay in this order, since camera, control and working
    // copy carry over. The third has its password request refused twice, and the fourth still has
    // to fetch the form again: the refused request emptied the parameters too. After the first
    // case's restart no fetch is needed.
    const struct {
        const char* refusedPath;
        int refusals;
        bool passwordChanged;
        const char* failure;  // empty: written
        std::vector<std::string> requests;
    } cases[] = {
        {"/cgi-bin/network_cfg.cgi",
         1,
         false,
         "",
         {"POST /cgi-bin/network_cfg.cgi refused", "POST /cgi-bin/network_cfg.cgi",
          "GET /cgi-bin/reboot.cgi"}},
        {"/cgi-bin/network_cfg.cgi",
         2,
         true,
         "network settings form",
         {"POST /cgi-bin/network_cfg.cgi refused", "POST /cgi-bin/network_cfg.cgi refused"}},
        {"/goform/users_cfg",
         2,
         true,
         "new administrator password",
         {"POST /cgi-bin/network_cfg.cgi", "POST /goform/users_cfg refused",
          "POST /goform/users_cfg refused"}},
        // The password's request emptied the control's form parameters: a
        // Restart again fetches the form before it posts it.
        {"",
         0,
         true,
         "",
         {"GET /goform/serial", "GET /cgi-bin/devinfo.cgi", "GET /cgi-bin/config.cgi",
          "POST /cgi-bin/network_cfg.cgi", "POST /goform/users_cfg", "GET /cgi-bin/reboot.cgi"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.refusedPath) + " refused " + std::to_string(c.refusals));
        camera->refuseNextPosts(c.refusals, c.refusedPath);
        Requests();
        const WriteOutcome outcome = Write(c.passwordChanged);
        EXPECT_EQ(outcome.Written(), std::string(c.failure).empty());
        // An empty expected text is found in any string, so for the written cases it is the check
        // of Written() that decides.
        EXPECT_NE(outcome.failure.find(c.failure), std::string::npos) << outcome.failure;
        EXPECT_EQ(Paths(Requests()), c.requests);
    }
    EXPECT_EQ(camera->value("StaticIp"), "10.213.1.9");
    // Only the last case has its password request accepted. The two restarts are those of the
    // first and the last case.
    EXPECT_EQ(camera->password(), "newpw");
    EXPECT_EQ(camera->resets(), 2);
}

testkit::WebFormCameraConfig SystemPagesCamera() {
    testkit::WebFormCameraConfig config;
    config.family = 5;
    config.network = Parameters(test::kSystemNetworkPage);
    config.wireless = Parameters(test::kSystemWirelessPage);
    return config;
}

// Four posts in a fixed order: wireless, network, account, restart. The wireless form goes out
// although enable is "0", and unlike the goform camera this one is restarted by a POST.
TEST_F(WebFormWriteTest, SystemPagesCameraHoldsBothFormsAndTheNewPassword) {
    Start(SystemPagesCamera());
    ChooseWireless({.enable = "0",
                    .connectionMode = 1,
                    .ssid = "othernet",
                    .channel = 4,
                    .securityMode = 1,
                    .authentication = 2,
                    .encryption = 0,
                    .keyFormat = 1,
                    .defaultKey = 0,
                    .keys = {"one11", "two22", "", "four4"},
                    .preSharedKey = ""});
    Requests();
    const WriteOutcome outcome = Write(true);
    EXPECT_TRUE(outcome.Written()) << outcome.failure;
    EXPECT_EQ(Paths(Requests()),
              (std::vector<std::string>{"POST /wireless.cgi", "POST /system_network.cgi",
                                        "POST /system_useradd.cgi", "POST /system_reboot.cgi"}));
    EXPECT_EQ(camera->value("f_IpFrom"), "0");
    EXPECT_EQ(camera->value("f_WlanDefaultWepKey"), "1") << "the camera counts keys from 1";
    EXPECT_EQ(camera->password(), "newpw");
    EXPECT_EQ(camera->resets(), 1);
    EXPECT_TRUE(LogsIn("newpw"));
    EXPECT_FALSE(LogsIn("secret"));
    test::ExpectFields(ReadAgain(5), {{"IPAddress", "10.213.1.9"},
                                      {"SubnetMask", "255.255.0.0"},
                                      {"DefaultGateway", "10.213.1.1"},
                                      {"PrimaryDNS", "10.213.1.54"},
                                      {"SecondaryDNS", "10.213.1.55"},
                                      {"WirelessEnable", "0"},
                                      {"ConnectionMode", "1"},
                                      {"SSID", "othernet"},
                                      {"Channel", "4"},
                                      {"Authentication", "2"},
                                      {"SecurityMode", "1"},
                                      {"EncryptionMode", "0"},
                                      {"KeyFormat", "1"},
                                      {"DefaultKey", "1"},
                                      {"WepKey1", "one11"},
                                      {"WepKey2", "two22"},
                                      {"WepKey3", ""},
                                      {"WepKey4", "four4"},
                                      {"PreSharedKey", ""}});
}

// The forms travel form-encoded: a name or key holding the characters that
// separate or encode the parameters arrives whole, and adds no parameter of
// its own. A key too long to stay whole once encoded stops the write before
// anything is sent.
TEST_F(WebFormWriteTest, SystemPagesTextsWithFormCharactersArriveWhole) {
    Start(SystemPagesCamera());
    // Unencoded, the & would end the parameter and the + would be read as a space.
    settings.SSID = "Cafe & Bar+1";
    // Unencoded, %41 would be decoded to A and the key would arrive as "aA=".
    settings.WepKey1 = "a%41=";
    // Unencoded, this would add a second parameter f_IpFrom with the value 1; the check for "0"
    // below catches that.
    settings.PreSharedKey = "pass+word&f_IpFrom=1";
    Requests();
    WriteOutcome outcome = Write(false);
    EXPECT_TRUE(outcome.Written()) << outcome.failure;
    EXPECT_EQ(camera->value("f_WlanESSID"), "Cafe & Bar+1");
    EXPECT_EQ(camera->value("f_WlanWepKey1"), "a%41=");
    EXPECT_EQ(camera->value("f_WlanWpaKey"), "pass+word&f_IpFrom=1");
    EXPECT_EQ(camera->value("f_IpFrom"), "0");

    // This key has 63 characters, but & is encoded as %26, so the encoded key has 62 + 3 = 65. The
    // length is judged after the encoding.
    settings.PreSharedKey = std::string(62, 'k') + "&";
    Requests();
    outcome = Write(false);
    EXPECT_FALSE(outcome.Written());
    EXPECT_NE(outcome.failure.find("pre-shared key"), std::string::npos) << outcome.failure;
    EXPECT_EQ(outcome.failure.find(settings.PreSharedKey), std::string::npos)
        << "no key in the failure text";
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(camera->value("f_WlanWpaKey"), "pass+word&f_IpFrom=1");
}

TEST_F(WebFormWriteTest, SystemPagesRefusalsAndAnAddressThatIsNoAddress) {
    Start(SystemPagesCamera());
    // The order of the cases matters here too. The second case has to fetch the pages because of
    // the first one's restart, the last because of the fourth one's password request, refused
    // though it was. The third follows a write that stopped at the wireless form and needs no
    // fetch.
    const struct {
        const char* refusedPath;
        int refusals;
        bool passwordChanged;
        // The two malformed addresses are tried while the control's form parameters are empty, and
        // not even the fetch of the pages is made: the address is checked before all traffic.
        const char* address;
        const char* failure;  // empty: written
        std::vector<std::string> requests;
    } cases[] = {
        {"/wireless.cgi",
         1,
         false,
         "10.5.0.8",
         "",
         {"POST /wireless.cgi refused", "POST /wireless.cgi", "POST /system_network.cgi",
          "POST /system_reboot.cgi"}},
        // The restart emptied the control's form parameters: a write after
        // it fetches the pages before it posts the forms.
        {"/wireless.cgi",
         2,
         true,
         "10.5.0.8",
         "wireless settings form",
         {"GET /goform/serial.cgi", "GET /system_information.cgi", "GET /system_network.cgi",
          "GET /wireless.cgi", "POST /wireless.cgi refused", "POST /wireless.cgi refused"}},
        {"/system_network.cgi",
         2,
         true,
         "10.5.0.8",
         "network settings form",
         {"POST /wireless.cgi", "POST /system_network.cgi refused",
          "POST /system_network.cgi refused"}},
        {"/system_useradd.cgi",
         2,
         true,
         "10.5.0.8",
         "new administrator password",
         {"POST /wireless.cgi", "POST /system_network.cgi", "POST /system_useradd.cgi refused",
          "POST /system_useradd.cgi refused"}},
        // Nothing is sent for an address of three parts, or of five.
        {"", 0, true, "10.5.0", "the IP address \"10.5.0\"", {}},
        {"", 0, true, "10.5.0.8.1", "the IP address \"10.5.0.8.1\"", {}},
        // So did the password's request.
        {"",
         0,
         true,
         "10.5.0.8",
         "",
         {"GET /goform/serial.cgi", "GET /system_information.cgi", "GET /system_network.cgi",
          "GET /wireless.cgi", "POST /wireless.cgi", "POST /system_network.cgi",
          "POST /system_useradd.cgi", "POST /system_reboot.cgi"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.refusedPath) + " refused " + std::to_string(c.refusals) +
                     ", address " + c.address);
        settings.IPAddress = c.address;
        camera->refuseNextPosts(c.refusals, c.refusedPath);
        Requests();
        const WriteOutcome outcome = Write(c.passwordChanged);
        EXPECT_EQ(outcome.Written(), std::string(c.failure).empty());
        EXPECT_NE(outcome.failure.find(c.failure), std::string::npos) << outcome.failure;
        EXPECT_EQ(Paths(Requests()), c.requests);
    }
    EXPECT_EQ(camera->value("f_Ip4"), "8");
    EXPECT_EQ(camera->password(), "newpw");
    // The first and the last case are the only ones that reach the restart.
    EXPECT_EQ(camera->resets(), 2);
}

// ---- Other families -----------------------------------------------------------

TEST_F(KitCameraWriteTest, AFamilyWithoutAWriteSendsNothing) {
    HttpServer web;
    cam = test::ControlAtSearchRow(2, web.port());
    ASSERT_TRUE(cam);
    // The control points at a server that is listening, so a request sent by mistake would be
    // recorded and fail the last check.
    cam->RemoteHost("127.0.0.1");
    cam->RemotePort(web.port());
    // A family without a write counts as written with nothing sent. Only Protocol changes between
    // the passes; the control stays the one made for family 2. Write also checks the hourglass,
    // which has to show in these cases as well.
    for (const std::int32_t family : {2, 6, -1}) {
        settings.Protocol = family;
        EXPECT_TRUE(Write(true).Written());
    }
    EXPECT_TRUE(web.requests().empty());
}

}  // namespace
}  // namespace pv::wizard
