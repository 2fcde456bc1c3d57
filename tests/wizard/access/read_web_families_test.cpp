// Reading a camera of the Ulvond family (tagged commands) and of the two
// web-form families (page parameters): the fields, the guarded values that
// end the read with the read-failure box, the values a camera may lack, the
// repair choice for a camera that does not answer, the read after a repair,
// and the families with nothing to read.
#include <gtest/gtest.h>

#include <algorithm>

#include "read_fixture.h"

namespace pv::wizard::test {
namespace {

using dispatch::Variant;

ScriptedCamera UlvondCamera() {
    ScriptedCamera camera;
    camera.family = 3;
    camera.commands = {{30, "0"},
                       {31, "10.1.2.3"},
                       {32, "00-0F-7C-A1-B2-C3"},
                       {33, "255.0.0.0"},
                       {34, "10.1.2.254"},
                       {35, "10.1.2.53"},
                       {36, "none"},
                       {83, ""},
                       {65, "1"},
                       {66, "2"},
                       {67, "kitnet"},
                       {68, "6"},
                       {69, "1"},
                       {70, "1"},
                       {71, "2"},
                       {72, "0"},
                       {73, "3"},
                       {74, "k1"},
                       {75, "k2"},
                       {76, "k3"},
                       {77, "k4"},
                       {78, "psk"},
                       {79, ""}};
    return camera;
}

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

ScriptedCamera SystemPagesCamera() {
    ScriptedCamera camera;
    camera.family = 5;
    camera.parameters = {{"f_IpFrom", "0"},        {"f_Mac", "00:0F:7C:00:00:05"},
                         {"f_WlanExist", "1"},     {"f_WlanEnable", "1"},
                         {"f_WlanConnMode", "2"},  {"f_WlanESSID", "kitnet"},
                         {"f_WlanChannel", "9"},   {"f_WlanAuth", "1"},
                         {"f_WlanSecMethod", "2"}, {"f_WlanKeyLength", "1"},
                         {"f_WlanKeyFormat", "0"}, {"f_WlanDefaultWepKey", "4"},
                         {"f_WlanWepKey1", "w1"},  {"f_WlanWepKey2", "w2"},
                         {"f_WlanWepKey3", "w3"},  {"f_WlanWepKey4", "w4"},
                         {"f_WlanWpaKey", "wpa"}};
    const std::pair<const char*, const char*> addresses[] = {{"f_Ip", "10.5.0.7"},
                                                             {"f_Gateway", "10.5.0.1"},
                                                             {"f_Netmask", "255.255.255.0"},
                                                             {"f_Dns1_", "10.5.0.2"},
                                                             {"f_Dns2_", "10.5.1.3"}};
    for (const auto& [prefix, address] : addresses) {
        // One parameter per part: <prefix>1 to <prefix>4.
        std::string_view rest = address;
        for (int part = 1; part <= 4; ++part) {
            const auto dot = rest.find('.');
            camera.parameters[prefix + std::to_string(part)] = std::string(rest.substr(0, dot));
            rest.remove_prefix(dot == std::string_view::npos ? rest.size() : dot + 1);
        }
    }
    return camera;
}

using WebReadTest = ReadFixture;

TEST_F(WebReadTest, UlvondCameraReadsEveryCommandInOrder) {
    settings.DeviceName = "earlier";
    ASSERT_TRUE(Read(UlvondCamera()));
    EXPECT_EQ(CommandsSent(),
              (std::vector<std::int32_t>{30, 31, 34, 33, 32, 35, 36, 83, 65, 66, 67, 68,
                                         69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79}));
    EXPECT_EQ(settings.Protocol, 3);
    EXPECT_EQ(settings.AddressPolicy, "0");
    EXPECT_EQ(settings.IPAddress, "10.1.2.3");
    EXPECT_EQ(settings.DefaultGateway, "10.1.2.254");
    EXPECT_EQ(settings.SubnetMask, "255.0.0.0");
    EXPECT_EQ(settings.MacAddress, "00-0F-7C-A1-B2-C3");
    EXPECT_EQ(settings.PrimaryDNS, "10.1.2.53");
    EXPECT_EQ(settings.SecondaryDNS, "") << "a name server that is no address";
    EXPECT_EQ(settings.WirelessSupport, "1");
    EXPECT_EQ(settings.WirelessEnable, "1");
    EXPECT_EQ(settings.ConnectionMode, 2);
    EXPECT_EQ(settings.SSID, "kitnet");
    EXPECT_EQ(settings.Channel, 6);
    EXPECT_EQ(settings.Authentication, 1);
    EXPECT_EQ(settings.SecurityMode, 1);
    EXPECT_EQ(settings.EncryptionMode, 2);
    EXPECT_EQ(settings.KeyFormat, 0);
    EXPECT_EQ(settings.DefaultKey, 3);
    EXPECT_EQ(settings.WepKey1, "k1");
    EXPECT_EQ(settings.WepKey4, "k4");
    EXPECT_EQ(settings.PreSharedKey, "psk");
    EXPECT_EQ(settings.DeviceName, "earlier") << "not set for this family";
    EXPECT_EQ(LastPut("Protocol"), Variant::I4(3));
    EXPECT_EQ(LastPut("RemotePort"), Variant::I4(8080)) << "the camera's web port";
    EXPECT_EQ(control->CallsTo("MACAddress").size(), 2u) << "put again after the port query";
    EXPECT_TRUE(control->CallsTo("GetConfig").empty());
}

TEST_F(WebReadTest, UlvondEmptyDefaultKeyReadsAsNone) {
    ScriptedCamera camera = UlvondCamera();
    camera.commands[73] = "";
    ASSERT_TRUE(Read(camera));
    EXPECT_EQ(settings.DefaultKey, 0);
}

TEST_F(WebReadTest, GoformCameraReadsItsParametersAndAdministrator) {
    ASSERT_TRUE(Read(GoformCamera()));
    EXPECT_EQ(ParametersAsked(),
              (std::vector<std::string>{"Policy", "StaticIp", "Gateway", "SubnetMask", "Primary",
                                        "Second", "WlanEnabled", "Mode", "ESSID", "Channel",
                                        "Encryption", "Key", "KeyFormat"}));
    EXPECT_EQ(settings.Protocol, 4);
    EXPECT_EQ(settings.DeviceName, "Porch");
    EXPECT_EQ(settings.AdminID, "admin");
    EXPECT_EQ(settings.AdminPassword, "secret");
    EXPECT_EQ(settings.AddressPolicy, "1");
    EXPECT_EQ(settings.IPAddress, "10.4.0.9");
    EXPECT_EQ(settings.DefaultGateway, "10.4.0.1");
    EXPECT_EQ(settings.SubnetMask, "255.255.0.0");
    EXPECT_EQ(settings.MacAddress, "0.17.34.51.68.85");
    EXPECT_EQ(settings.PrimaryDNS, "10.4.0.2");
    EXPECT_EQ(settings.SecondaryDNS, "10.4.0.3");
    EXPECT_EQ(settings.WirelessSupport, "1");
    EXPECT_EQ(settings.ConnectionMode, 1);
    EXPECT_EQ(settings.SSID, "kitnet");
    EXPECT_EQ(settings.Channel, 1) << "channel 0 becomes 1";
    EXPECT_EQ(settings.EncryptionMode, 2);
    EXPECT_EQ(settings.WepKey1, "decoded a2V5");
    EXPECT_EQ(settings.KeyFormat, 1);
    EXPECT_EQ(LastPut("Protocol"), Variant::I4(4));
    EXPECT_EQ(LastPut("DeviceSerialNo").text().str(), "");
    EXPECT_EQ(LastPut("RemotePort"), Variant::I4(8080));
}

TEST_F(WebReadTest, GoformValuesThePageLacksReadAsEmpty) {
    ScriptedCamera camera = GoformCamera();
    for (const char* name : {"Primary", "Second", "ESSID", "Key"}) {
        camera.parameters.erase(name);
    }
    ASSERT_TRUE(Read(camera));
    EXPECT_EQ(settings.PrimaryDNS, "");
    EXPECT_EQ(settings.SecondaryDNS, "");
    EXPECT_EQ(settings.SSID, "");
    EXPECT_EQ(settings.WepKey1, "");
    EXPECT_TRUE(control->CallsTo("Base64De").empty()) << "nothing to decode";
}

TEST_F(WebReadTest, SystemPagesCameraJoinsTheAddressParts) {
    settings.AdminID = "kept-id";
    settings.AdminPassword = "kept-password";
    settings.AddressPolicy = "kept";
    ASSERT_TRUE(Read(SystemPagesCamera()));
    EXPECT_EQ(settings.Protocol, 5);
    EXPECT_EQ(settings.DeviceName, "Porch");
    EXPECT_EQ(settings.IPAddress, "10.5.0.7");
    EXPECT_EQ(settings.DefaultGateway, "10.5.0.1");
    EXPECT_EQ(settings.SubnetMask, "255.255.255.0");
    EXPECT_EQ(settings.MacAddress, "00:0F:7C:00:00:05");
    EXPECT_EQ(settings.PrimaryDNS, "10.5.0.2");
    EXPECT_EQ(settings.SecondaryDNS, "10.5.1.3");
    EXPECT_EQ(settings.WirelessSupport, "1");
    EXPECT_EQ(settings.WirelessEnable, "1");
    EXPECT_EQ(settings.ConnectionMode, 2);
    EXPECT_EQ(settings.SSID, "kitnet");
    EXPECT_EQ(settings.Channel, 9);
    EXPECT_EQ(settings.Authentication, 1);
    EXPECT_EQ(settings.SecurityMode, 2);
    EXPECT_EQ(settings.EncryptionMode, 1);
    EXPECT_EQ(settings.KeyFormat, 0);
    EXPECT_EQ(settings.DefaultKey, 4);
    EXPECT_EQ(settings.WepKey1, "w1");
    EXPECT_EQ(settings.WepKey4, "w4");
    EXPECT_EQ(settings.PreSharedKey, "wpa");
    EXPECT_EQ(settings.AdminID, "kept-id") << "not read for this family";
    EXPECT_EQ(settings.AdminPassword, "kept-password");
    EXPECT_EQ(settings.AddressPolicy, "kept");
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
        EXPECT_EQ(settings.SSID, c.wirelessAsked ? "kitnet" : "");
    }
}

TEST_F(WebReadTest, UnusableValueEndsTheReadWithTheFailureBox) {
    struct Case {
        const char* what;
        ScriptedCamera camera;
    };
    std::vector<Case> cases;
    {
        ScriptedCamera c = UlvondCamera();
        c.commands.erase(79);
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
        c.foundStrings[1] = "ERROR";
        cases.push_back({"administrator password missing", c});
        c = GoformCamera();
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
        c.parameters["f_WlanDefaultWepKey"] = "99999999999";
        cases.push_back({"default key out of range", c});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runtime.ClearRecords();
        settings = {};
        EXPECT_FALSE(Read(c.camera));
        ASSERT_EQ(runtime.Boxes().size(), 1u);
        EXPECT_EQ(runtime.Boxes()[0].prompt, FailureBox("192.168.5.20"));
        EXPECT_EQ(runtime.Boxes()[0].style, ui::vbOKOnly);
        EXPECT_EQ(repairChoicesShown, 0);
        for (const std::string* text :
             {&settings.IPAddress, &settings.SubnetMask, &settings.SSID, &settings.WepKey1}) {
            EXPECT_NE(*text, "ERROR");
        }
    }
}

TEST_F(WebReadTest, FieldsReadBeforeTheFailureKeepTheirValues) {
    ScriptedCamera camera = UlvondCamera();
    camera.commands.erase(79);
    EXPECT_FALSE(Read(camera));
    EXPECT_EQ(settings.IPAddress, "10.1.2.3");
    EXPECT_EQ(settings.PreSharedKey, "psk");
}

TEST_F(WebReadTest, CameraThatDoesNotAnswerGetsTheRepairChoice) {
    for (const std::int32_t family : {0, 1, 3, 4, 5}) {
        SCOPED_TRACE(family);
        repairChoicesShown = 0;
        runtime.ClearRecords();
        control->ClearCalls();
        ScriptedCamera camera;
        camera.family = family;
        camera.getConfig = 0;
        camera.ulvondPort = 0;
        EXPECT_FALSE(Read(camera));
        EXPECT_EQ(repairChoicesShown, 1);
        EXPECT_TRUE(runtime.Boxes().empty());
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
        settings.IPAddress = "192.168.5.9";
        settings.SSID = "kept";
        ScriptedCamera camera;
        camera.family = family;
        EXPECT_FALSE(Read(camera));
        EXPECT_EQ(settings.Protocol, family);
        EXPECT_EQ(settings.IPAddress, "192.168.5.9");
        EXPECT_EQ(settings.SSID, "kept");
        EXPECT_TRUE(runtime.Boxes().empty());
        EXPECT_EQ(repairChoicesShown, 0);
        EXPECT_TRUE(control->CallsTo("GetConfig").empty());
        EXPECT_TRUE(control->CallsTo("GetUlvondPort").empty());
    }
}

}  // namespace
}  // namespace pv::wizard::test
