// Reading a camera of families 0 and 1 from its configuration block: the
// control left aimed at the camera, the fields and their conversions, the
// wireless security derived from the flag words for the newer and the older
// wireless pages, and what a camera without wireless leaves alone.
#include <gtest/gtest.h>

#include "read_fixture.h"
#include "settings_fields.h"

namespace pv::wizard::test {
namespace {

using dispatch::Variant;

// A wired camera of the block families.
ScriptedCamera BlockCamera(std::int32_t family) {
    ScriptedCamera camera;
    camera.family = family;
    // Field 1 without bit 29 means no wireless interface. Field 2 is the address mode word, and
    // 0x0403 has bit 0 set, which reads as a fixed address.
    camera.numbers = {{1, 0}, {2, 0x0403}};
    camera.texts = {{40, "admin"},         {41, "pw"},          {43, "192.168.5.20"},
                    {44, "255.255.255.0"}, {45, "192.168.5.1"}, {47, "192.168.5.2"},
                    {48, "0.0.0.0"}};
    return camera;
}

// The same camera with a wireless interface and the given flag words.
ScriptedCamera WirelessBlockCamera(std::int32_t wepFlags, std::int32_t keyLengths,
                                   std::int32_t wpaFlags, const std::string& preSharedKey) {
    // Starts from the wired camera, so the address and login fields stay the same and only the
    // wireless ones are added or replaced.
    ScriptedCamera camera = BlockCamera(0);
    camera.numbers[1] = 1 << 29;
    camera.numbers[29] = 2;
    camera.numbers[30] = 11;
    // The control reads the 16-bit word sign-extended.
    camera.numbers[31] = static_cast<std::int16_t>(wepFlags);
    // The lengths of keys 2 to 4, one byte each; the length of key 1 sits in the low bits of the
    // WEP flag word instead.
    camera.numbers[73] = keyLengths;
    camera.numbers[74] = 3;
    camera.numbers[82] = wpaFlags;
    camera.texts[60] = "kitnet";
    camera.texts[83] = preSharedKey;
    // Each key has an ASCII field and a HEX field. All eight hold different texts, so the key that
    // ends up in the settings shows which field was read.
    const std::pair<int, const char*> keys[] = {{61, "ascii1"}, {67, "ascii2"}, {68, "ascii3"},
                                                {69, "ascii4"}, {62, "AA01"},   {70, "AA02"},
                                                {71, "AA03"},   {72, "AA04"}};
    for (const auto& [index, key] : keys) {
        camera.texts[index] = key;
    }
    return camera;
}

using BlockReadTest = ReadFixture;

TEST_F(BlockReadTest, WiredCameraOfEitherFamilyFillsTheCopyAndLeavesTheControlAimed) {
    for (const std::int32_t family : {0, 1}) {
        SCOPED_TRACE(family);
        // The call record and the settings both outlive a read. Without clearing them, the second
        // family would find two GetConfig calls and could pass on fields the first one filled.
        control->ClearCalls();
        settings = {};
        ASSERT_TRUE(Read(BlockCamera(family)));
        ExpectFields(settings, {{"Protocol", std::to_string(family)},
                                {"DeviceName", "Porch"},
                                {"AddressPolicy", "True"},  // bit 0 of the address mode word
                                {"IPAddress", "192.168.5.20"},
                                {"SubnetMask", "255.255.255.0"},
                                {"DefaultGateway", "192.168.5.1"},
                                {"MacAddress", "0.17.34.51.68.85"},
                                {"AdminID", "admin"},
                                {"AdminPassword", "pw"},
                                {"PrimaryDNS", "192.168.5.2"},
                                {"SecondaryDNS", "0.0.0.0"},
                                {"WirelessSupport", "False"}});
        EXPECT_TRUE(runtime.Boxes().empty());

        // From here on the checks concern the control, not the settings: a later use of it must
        // find it aimed at the camera just read.
        EXPECT_EQ(LastPut("TimeOut"), Variant::I4(150));
        EXPECT_EQ(LastPut("FoundIndex"), Variant::I4(1)) << "row 2 of the search list";
        EXPECT_EQ(LastPut("RemoteHost").text().str(), "192.168.5.20");
        EXPECT_EQ(LastPut("MACAddress").text().str(), "0.17.34.51.68.85");
        EXPECT_EQ(LastPut("Protocol"), Variant::I4(0)) << "both read by the family-0 session";
        EXPECT_EQ(LastPut("RemotePort"), Variant::I4(8481));
        EXPECT_EQ(FirstArguments("GetConfig"), std::vector{Variant::I4(0)});
    }
}

TEST_F(BlockReadTest, AddressPolicyFollowsBitZeroOnly) {
    // 0x0402 differs from the wired camera's 0x0403 in bit 0 alone, so the changed policy can come
    // from no other bit.
    ScriptedCamera camera = BlockCamera(0);
    camera.numbers[2] = 0x0402;  // DHCP bits, no fixed address
    ASSERT_TRUE(Read(camera));
    EXPECT_EQ(settings.AddressPolicy, "False");
}

// Each case scripts a wireless camera with its flag words and compares the derived fields. Whether
// a pre-shared key is reported selects the newer or the older rules, which give KeyFormat opposite
// meanings.
TEST_F(BlockReadTest, WirelessSecurityFromTheFlagWords) {
    // The two default key bits add up as a binary number: kKey1 alone gives 1, kKey2 alone 2, both
    // together 3 and neither 0.
    constexpr std::int32_t kHex = 1 << 8, kWep = 1 << 15, kKey1 = 1 << 9, kKey2 = 1 << 10;
    // The first five members are the case's name and the camera's input; those from wpaCapable on
    // are the expected settings.
    struct Case {
        const char* what;
        std::int32_t wepFlags, keyLengths, wpaFlags;
        const char* preSharedKey;
        std::int16_t wpaCapable;
        std::int32_t keyFormat, encryptionMode, securityMode, defaultKey;
        const char* key1;
        const char* key4;
    };
    // On the newer pages EncryptionMode is 1 when the keys that have a length are all 13 bytes,
    // and 0 when one has 5 or none has a length. Lengths 13 13 5 13 therefore give 0, while key 1
    // alone with 13 gives 1. On the older pages the field holds the length of key 1 itself, 13 or
    // 5.
    const Case cases[] = {
        // The newer pages (a pre-shared key is reported): 1 means ASCII.
        {"lengths 13 13 5 13", kWep | 13, 0x0D050D, 0, "psk", -1, 1, 0, 1, 0, "ascii1", "ascii4"},
        {"no key has a length", kWep, 0, 0, "psk", -1, 1, 0, 1, 0, "ascii1", "ascii4"},
        {"only key 1, 13 bytes", 13, 0, 0, "psk", -1, 1, 1, 0, 0, "ascii1", "ascii4"},
        {"HEX keys, default key 3", kHex | kKey1 | kKey2 | 13, 0x0D0D0D, 0, "psk", -1, 0, 1, 0, 3,
         "AA01", "AA04"},
        {"default key 1", kKey1 | 13, 0, 0, "psk", -1, 1, 1, 0, 1, "ascii1", "ascii4"},
        {"default key 2", kKey2 | 13, 0, 0, "psk", -1, 1, 1, 0, 2, "ascii1", "ascii4"},
        {"WPA pre-shared key in use", 0, 0, 2, "psk", -1, 1, 0, 2, 0, "ascii1", "ascii4"},
        {"WEP wins over WPA", kWep | 5, 0, 3, "psk", -1, 1, 0, 1, 0, "ascii1", "ascii4"},
        // The older pages (no pre-shared key): 1 means HEX, only key 1 read.
        {"older, HEX key of 13", kHex | kWep | kKey2 | 13, 0x050505, 2, "", 0, 1, 13, -7, -7,
         "AA01", "kept"},
        {"older, ASCII key of 5", 5, 0, 0, "", 0, 0, 5, -7, -7, "ascii1", "kept"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings = {};
        // Markers for fields the older pages must leave alone: a case expecting "kept" or -7 shows
        // that the read did not write there. The newer pages must overwrite them all.
        settings.WepKey4 = "kept";
        settings.SecurityMode = settings.DefaultKey = settings.Authentication = -7;
        ASSERT_TRUE(
            Read(WirelessBlockCamera(c.wepFlags, c.keyLengths, c.wpaFlags, c.preSharedKey)));
        // WepFlags is expected as a signed 16-bit number: kWep | 13 is 0x800D, or 32781, and reads
        // as -32755. Authentication is the 3 scripted in field 74 on the newer pages, and the -7
        // marker on the older ones.
        ExpectFields(settings, {{"WirelessSupport", "True"},
                                {"ConnectionMode", "2"},
                                {"SSID", "kitnet"},
                                {"Channel", "11"},
                                {"WepFlags", std::to_string(static_cast<std::int16_t>(c.wepFlags))},
                                {"KeyLengths", std::to_string(c.keyLengths)},
                                {"WpaFlags", std::to_string(c.wpaFlags)},
                                {"PreSharedKey", c.preSharedKey},
                                {"WpaCapable", std::to_string(c.wpaCapable)},
                                {"KeyFormat", std::to_string(c.keyFormat)},
                                {"EncryptionMode", std::to_string(c.encryptionMode)},
                                {"SecurityMode", std::to_string(c.securityMode)},
                                {"DefaultKey", std::to_string(c.defaultKey)},
                                {"Authentication", std::to_string(c.wpaCapable != 0 ? 3 : -7)},
                                {"WepKey1", c.key1},
                                {"WepKey4", c.key4}});
    }
}

TEST_F(BlockReadTest, CameraWithoutWirelessKeepsWhatTheEarlierCameraLeft) {
    ASSERT_TRUE(Read(WirelessBlockCamera(0, 0, 2, "psk")));
    // The settings are deliberately not reset between the two reads; this copy is what the
    // wireless fields must still equal after the wired camera.
    const CameraSettings wireless = settings;

    // Drops the wireless read's calls, so that the GetConfigValue check below sees the second read
    // alone.
    control->ClearCalls();
    ASSERT_TRUE(Read(BlockCamera(1)));
    ExpectFields(settings, {{"WirelessSupport", "False"}, {"WpaCapable", "-1"}});
    for (const char* name : {"SSID", "PreSharedKey", "SecurityMode", "WepKey1", "KeyFormat"}) {
        EXPECT_EQ(FieldText(settings, name), FieldText(wireless, name)) << name;
    }
    // The address mode word is asked for first, then field 1, whose missing bit 29 ends the
    // numeric reads.
    EXPECT_EQ(FirstArguments("GetConfigValue"), (std::vector{Variant::I4(2), Variant::I4(1)}))
        << "no wireless field is read";
}

TEST_F(BlockReadTest, NameServerThatIsNoAddressReadsAsEmpty) {
    ScriptedCamera camera = BlockCamera(0);
    camera.texts[47] = "";
    camera.texts[48] = "ERROR";
    ASSERT_TRUE(Read(camera));
    EXPECT_EQ(settings.PrimaryDNS, "");
    EXPECT_EQ(settings.SecondaryDNS, "");
}

TEST_F(BlockReadTest, ControlFaultShowsTheReadFailure) {
    // Only the text getter fails. The numeric one still answers, so the policy taken from 0x0403
    // is stored before the first text read stops the reading. The failure is set before Read
    // scripts an answer for the same member, and the test relies on the failure winning.
    control->SetFailure(Id("GetConfigValueBSTR"), dispatch::DISP_E_TYPEMISMATCH);
    EXPECT_FALSE(Read(BlockCamera(0)));
    ExpectFailureBox("192.168.5.20");
    EXPECT_EQ(settings.AddressPolicy, "True") << "what was read before the fault stays";
}

}  // namespace
}  // namespace pv::wizard::test
