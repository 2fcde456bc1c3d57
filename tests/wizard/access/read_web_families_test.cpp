// Reading a camera of the Ulvond family (tagged commands) and of the two
// web-form families (page parameters): the fields, the guarded values that
// end the read with the read-failure box, the values a camera may lack, the
// repair choice for a camera that does not answer, the read after a repair,
// and the families with nothing to read.
#include <gtest/gtest.h>

#include <algorithm>

#include "camera_tables.h"
#include "read_fixture.h"
#include "settings_fields.h"

namespace pv::wizard::test {
namespace {

using dispatch::Variant;

// Holds a good reply for the commands in UlvondReplies, keyed by number, so a test can spoil one
// of them, as with commands[73] or erase(79), and leave the rest readable.
ScriptedCamera UlvondCamera() {
    ScriptedCamera camera;
    camera.family = 3;
    for (const auto& [command, reply] : UlvondReplies()) {
        camera.commands[static_cast<std::int32_t>(command)] = reply;
    }
    return camera;
}

// A camera whose read succeeds. Two values are picked to come out changed: channel "0" is expected
// as "1", and the key "a2V5" as the text the fake control gives for its decoding. The names stand
// in the order the read is expected to ask for them.
ScriptedCamera GoformCamera() {
    ScriptedCamera camera;
    camera.family = 4;
    camera.parameters = {{"Policy", "1"},         {"StaticIp", "10.4.0.9"},
                         {"Gateway", "10.4.0.1"}, {"SubnetMask", "255.255.0.0"},
                         {"Primary", "10.4.0.2"}, {"Second", "10.4.0.3"},
                         {"WlanEnabled", "1"},    {"Mode", "1"},
                         {"ESSID", "kitnet"},     {"Channel", "0"},
                         {"Encryption", "2"},     {"Key", "a2V5"},
                         {"KeyFormat", "1"}};
    return camera;
}

// The two pages are merged into one parameter map, so a test overrides or erases a parameter by
// name without regard to the page it belongs to.
ScriptedCamera SystemPagesCamera() {
    ScriptedCamera camera;
    camera.family = 5;
    AddParameters(camera.parameters, kSystemNetworkPage);
    AddParameters(camera.parameters, kSystemWirelessPage);
    return camera;
}

using WebReadTest = ReadFixture;

TEST_F(WebReadTest, UlvondCameraReadsEveryCommandInOrder) {
    settings.DeviceName = "earlier";
    ASSERT_TRUE(Read(UlvondCamera()));
    // The comparison covers length and order, so an extra, missing or moved command fails. The
    // order is not numeric: 34 and 33 come before 32, and 83 comes before 65.
    EXPECT_EQ(CommandsSent(),
              (std::vector<std::int32_t>{30, 31, 34, 33, 32, 35, 36, 83, 65, 66, 67, 68,
                                         69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79}));
    ExpectFields(settings, kUlvondFields);
    ExpectFields(settings,
                 {{"Protocol", "3"}, {"DeviceName", "earlier"}});  // not set for this family
    EXPECT_EQ(LastPut("Protocol"), Variant::I4(3));
    EXPECT_EQ(LastPut("RemotePort"), Variant::I4(8080)) << "the camera's web port";
    EXPECT_EQ(control->CallsTo("MACAddress").size(), 2u) << "put again after the port query";
    EXPECT_TRUE(control->CallsTo("GetConfig").empty());
}

TEST_F(WebReadTest, UlvondEmptyDefaultKeyAndNameServerThatIsNoAddress) {
    ScriptedCamera camera = UlvondCamera();
    // Both replies arrive but hold nothing usable, and the read still succeeds: the default key
    // falls back to 0 and the name server to an empty text. An empty channel (command 68) ends the
    // read instead, as the failure cases below show.
    camera.commands[73] = "";
    camera.commands[36] = "none";
    ASSERT_TRUE(Read(camera));
    ExpectFields(settings, {{"DefaultKey", "0"}, {"SecondaryDNS", ""}});
}

TEST_F(WebReadTest, GoformCameraReadsItsParametersAndAdministrator) {
    ASSERT_TRUE(Read(GoformCamera()));
    EXPECT_EQ(ParametersAsked(),
              (std::vector<std::string>{"Policy", "StaticIp", "Gateway", "SubnetMask", "Primary",
                                        "Second", "WlanEnabled", "Mode", "ESSID", "Channel",
                                        "Encryption", "Key", "KeyFormat"}));
    // The device name, the administrator's name and password and the MAC address are not among the
    // parameters asked for above, so a change to the parameter list does not affect these four.
    ExpectFields(settings, {{"Protocol", "4"},
                            {"DeviceName", "Porch"},
                            {"AdminID", "admin"},
                            {"AdminPassword", "secret"},
                            {"AddressPolicy", "1"},
                            {"IPAddress", "10.4.0.9"},
                            {"DefaultGateway", "10.4.0.1"},
                            {"SubnetMask", "255.255.0.0"},
                            {"MacAddress", "0.17.34.51.68.85"},
                            {"PrimaryDNS", "10.4.0.2"},
                            {"SecondaryDNS", "10.4.0.3"},
                            {"WirelessSupport", "1"},
                            {"ConnectionMode", "1"},
                            {"SSID", "kitnet"},
                            {"Channel", "1"},  // channel 0 becomes 1
                            {"EncryptionMode", "2"},
                            {"WepKey1", "decoded a2V5"},
                            {"KeyFormat", "1"}});
    EXPECT_EQ(LastPut("Protocol"), Variant::I4(4));
    EXPECT_EQ(LastPut("DeviceSerialNo").text().str(), "");
    EXPECT_EQ(LastPut("RemotePort"), Variant::I4(8080));
}

TEST_F(WebReadTest, GoformValuesThePageLacksReadAsEmpty) {
    ScriptedCamera camera = GoformCamera();
    // These texts may be absent without ending the read. That tolerance does not extend to numbers
    // such as the channel, where "11a" brings the failure box.
    for (const char* name : {"Primary", "Second", "ESSID", "Key"}) {
        camera.parameters.erase(name);
    }
    ASSERT_TRUE(Read(camera));
    ExpectFields(settings,
                 {{"PrimaryDNS", ""}, {"SecondaryDNS", ""}, {"SSID", ""}, {"WepKey1", ""}});
    EXPECT_TRUE(control->CallsTo("Base64De").empty()) << "nothing to decode";
}

TEST_F(WebReadTest, SystemPagesCameraJoinsTheAddressParts) {
    // Values no camera script supplies are planted in the three fields, so that a read which
    // overwrote or cleared one of them would be noticed.
    settings.AdminID = "kept-id";
    settings.AdminPassword = "kept-password";
    settings.AddressPolicy = "kept";
    ASSERT_TRUE(Read(SystemPagesCamera()));
    ExpectFields(settings, kSystemPagesFields);
    ExpectFields(settings, {{"Protocol", "5"},
                            {"DeviceName", "Porch"},
                            {"AdminID", "kept-id"},  // not read for this family
                            {"AdminPassword", "kept-password"},
                            {"AddressPolicy", "kept"}});
    EXPECT_EQ(LastPut("Protocol"), Variant::I4(5));
    EXPECT_EQ(LastPut("DeviceSerialNo").text().str(), "");
}

TEST_F(WebReadTest, SystemPagesAddressSourceAndWirelessPresence) {
    struct Case {
        const char* what;
        const char* ipFrom;
        const char* wlanExist;
        const char* address;
        bool partsAsked;
        bool wirelessAsked;
    };
    const Case cases[] = {
        {"fixed address", "0", "1", "10.5.0.7", true, true},
        {"address from the server", "1", "1", "192.168.5.20", false, true},
        {"no wireless", "0", "0", "10.5.0.7", true, false},
        {"address source no number", "dhcp", "1", "10.5.0.7", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The checks below depend on what this one read asked and stored. Without the reset of the
        // working copy, the SSID "kitnet" of the first case could still stand in the third, which
        // expects an empty one.
        control->ClearCalls();
        settings = {};
        ScriptedCamera camera = SystemPagesCamera();
        camera.parameters["f_IpFrom"] = c.ipFrom;
        camera.parameters["f_WlanExist"] = c.wlanExist;
        ASSERT_TRUE(Read(camera));
        EXPECT_EQ(settings.IPAddress, c.address);
        const std::vector<std::string> asked = ParametersAsked();
        const auto askedFor = [&](const char* name) {
            return std::ranges::find(asked, name) != asked.end();
        };
        EXPECT_EQ(askedFor("f_Ip1"), c.partsAsked);
        EXPECT_EQ(askedFor("f_WlanEnable"), c.wirelessAsked);
        // The fresh copy starts with an empty SSID, so an empty text here means that the wireless
        // part was skipped.
        EXPECT_EQ(settings.SSID, c.wirelessAsked ? "kitnet" : "");
    }
}

// A case starts from a camera that reads completely and spoils a single value, so the failure can
// be put down to that value. The cases cover a value left out, a text where a number is needed, an
// empty number and a number too large.
TEST_F(WebReadTest, UnusableValueEndsTheReadWithTheFailureBox) {
    struct Case {
        const char* what;
        ScriptedCamera camera;
    };
    std::vector<Case> cases;
    {
        ScriptedCamera c = UlvondCamera();
        c.commands.erase(79);
        // The vector stores a copy of the camera, so c can be filled anew for the next case
        // without touching the ones already listed.
        cases.push_back({"command 79 unanswered", c});
        c = UlvondCamera();
        c.commands[66] = "infra";
        cases.push_back({"connection mode no number", c});
        c = UlvondCamera();
        c.commands[68] = "";
        cases.push_back({"channel empty", c});
        c = UlvondCamera();
        c.commands.erase(31);
        cases.push_back({"address unanswered", c});
        c = GoformCamera();
        // A found text is marked missing by the word "ERROR", unlike a page parameter, which is
        // missing when it is erased from the map. The read has to recognise the word as no value.
        c.foundStrings[1] = "ERROR";
        cases.push_back({"administrator password missing", c});
        c = GoformCamera();
        // The leading digits do not count: "11a" must not be taken as channel 11.
        c.parameters["Channel"] = "11a";
        cases.push_back({"channel no number", c});
        c = GoformCamera();
        c.foundMac = "ERROR";
        cases.push_back({"MAC address missing", c});
        c = SystemPagesCamera();
        c.parameters.erase("f_WlanEnable");
        cases.push_back({"wireless switch missing", c});
        c = SystemPagesCamera();
        c.parameters.erase("f_Netmask3");
        cases.push_back({"one mask part missing", c});
        c = SystemPagesCamera();
        // 99999999999 consists of digits alone but exceeds 2147483647, the largest 32-bit signed
        // number, so the read has to check the range as well as the characters.
        c.parameters["f_WlanDefaultWepKey"] = "99999999999";
        cases.push_back({"default key out of range", c});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ExpectFailureBox wants its box to be the sole one, so the box of the previous case has
        // to be dropped first.
        runtime.ClearRecords();
        settings = {};
        EXPECT_FALSE(Read(c.camera));
        ExpectFailureBox("192.168.5.20");
        // The word for a missing value must not reach the working copy, where it would pass for a
        // real address, network name or key.
        for (const std::string* text :
             {&settings.IPAddress, &settings.SubnetMask, &settings.SSID, &settings.WepKey1}) {
            EXPECT_NE(*text, "ERROR");
        }
    }
}

TEST_F(WebReadTest, FieldsReadBeforeTheFailureKeepTheirValues) {
    ScriptedCamera camera = UlvondCamera();
    // Command 79 is the last in the expected order, so the other values have been stored by the
    // time the read fails. Nothing is rolled back: a caller that gets false can hold a partly
    // filled copy.
    camera.commands.erase(79);
    EXPECT_FALSE(Read(camera));
    EXPECT_EQ(settings.IPAddress, "10.1.2.3");
    EXPECT_EQ(settings.PreSharedKey, "psk");
}

TEST_F(WebReadTest, CameraThatDoesNotAnswerGetsTheRepairChoice) {
    for (const std::int32_t family : {0, 1, 3, 4, 5}) {
        SCOPED_TRACE(family);
        // ReadThrough counts repair choices up in this member, so without the reset the second
        // family would be compared with a count of 2.
        repairChoicesShown = 0;
        runtime.ClearRecords();
        control->ClearCalls();
        ScriptedCamera camera;
        camera.family = family;
        // Both first queries are made to fail, so one script serves the families that ask for the
        // configuration and the one that asks for its port.
        camera.getConfig = 0;
        camera.ulvondPort = 0;
        EXPECT_FALSE(Read(camera));
        EXPECT_EQ(repairChoicesShown, 1);
        EXPECT_TRUE(runtime.Boxes().empty());
        // The read has to stop at the first query: asking a silent camera for its values would be
        // pointless, and the failure box belongs to cameras that did answer.
        EXPECT_TRUE(control->CallsTo("GetConfigValue").empty());
        EXPECT_TRUE(control->CallsTo("GetConfigValueBSTR").empty());
        EXPECT_TRUE(control->CallsTo("GetParameterValue").empty());
        EXPECT_TRUE(control->CallsTo("GetUlvondValue").empty());
    }
}

TEST_F(WebReadTest, ReadAfterRepairAddressesTheCopysAddress) {
    settings.IPAddress = "192.168.5.77";
    ScriptedCamera camera = GoformCamera();
    ASSERT_TRUE(Read(camera, ReadMode::AfterRepair));
    const auto hosts = FirstArguments("RemoteHost");
    ASSERT_EQ(hosts.size(), 1u);
    EXPECT_EQ(hosts[0].text().str(), "192.168.5.77");
    EXPECT_EQ(LastPut("FoundIndex"), Variant::I4(1)) << "still the chosen row";
}

TEST_F(WebReadTest, FamiliesWithNothingToReadChangeOnlyTheFamily) {
    for (const std::int32_t family : {2, 6, 50, -1}) {
        SCOPED_TRACE(family);
        control->ClearCalls();
        settings = {};
        // The planted address and SSID show that the read leaves the copy alone apart from
        // Protocol, which takes the family number even when it is unknown, so -1 is stored as
        // "-1".
        settings.IPAddress = "192.168.5.9";
        settings.SSID = "kept";
        ScriptedCamera camera;
        camera.family = family;
        EXPECT_FALSE(Read(camera));
        ExpectFields(
            settings,
            {{"Protocol", std::to_string(family)}, {"IPAddress", "192.168.5.9"}, {"SSID", "kept"}});
        // Here false comes with neither a box nor a repair choice, so the return value alone does
        // not tell a caller that the operator has been shown anything.
        EXPECT_TRUE(runtime.Boxes().empty());
        EXPECT_EQ(repairChoicesShown, 0);
        EXPECT_TRUE(control->CallsTo("GetConfig").empty());
        EXPECT_TRUE(control->CallsTo("GetUlvondPort").empty());
    }
}

}  // namespace
}  // namespace pv::wizard::test
