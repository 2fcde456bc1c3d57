// The device record and the Found getters: field by field from records laid
// out byte by byte, texts without terminators, the selection rules, the web
// port of each record kind, and the family a record stands for.
#include <gtest/gtest.h>

#include <vector>

#include "hex.h"
#include "imagecontrol/discovery/device_list.h"
#include "imagecontrol/discovery/found_protocol.h"
#include "imagecontrol/discovery/multicast_packets.h"

namespace pv::discovery::test {
namespace {

// A search reply as a camera sends it.
DeviceRecord CameraRecord(uint8_t lastMacByte, uint16_t flags = 0) {
    // Bytes not written below stay zero, so the three texts end inside their fields and the high
    // byte of the port at 244 is 0.
    DeviceRecord r{};
    // These 34 bytes put the MAC at 6 to 11, the header's address at 12, the hardware version at
    // 18, the ROM version at 22, the firmware version at 26 and the address once more at 30.
    const Bytes head =
        Hex("FD FD 00 05 00 01 00 11 22 33 44 00 0A 00 00 07 02 00"
            " 41 42 43 44 00 61 05 01 00 20 13 01 0A 00 00 07");
    std::copy(head.begin(), head.end(), r.begin());
    // The list tells records apart by MAC, so the last MAC byte is what lets a test add several
    // distinct cameras.
    r[11] = lastMacByte;
    const std::string model = "KIT-1", name = "Door", location = "Hall";
    std::copy(model.begin(), model.end(), r.begin() + 38);
    std::copy(name.begin(), name.end(), r.begin() + 70);
    std::copy(location.begin(), location.end(), r.begin() + 102);
    // Status and flags are stored low byte first: 34 12 reads as 0x1234, and flags 0x0800 become
    // 00 08 at 168.
    r[166] = 0x34;
    r[167] = 0x12;
    r[168] = static_cast<uint8_t>(flags & 0xFF);
    r[169] = static_cast<uint8_t>(flags >> 8);
    // Address, mask and gateway follow each other at 170, 174 and 178, four bytes each in reading
    // order.
    const Bytes addresses = Hex("0A 00 00 07 FF FF FF 00 0A 00 00 FE");
    std::copy(addresses.begin(), addresses.end(), r.begin() + 170);
    r[184] = 11;
    r[228] = 0x90;  // 8080
    r[229] = 0x1F;
    // The port here differs from the 8080 at 228, so a getter that returns 8080 for an unchanged
    // record must have read 228.
    r[244] = 80;
    return r;
}

TEST(DeviceRecord, GettersReadTheirFields) {
    DeviceList list;
    list.AppendUnlessListed(CameraRecord(0x55, 0x0800));
    // The third argument is the current device. It is blank here because index 0 has to be
    // answered from the list.
    const FoundView v(SelectRecord(0, list, DeviceRecord{}));
    EXPECT_TRUE(v.selected());
    // The MAC text is decimal with dots, not hexadecimal: 0x11 gives 17 and 0x55 gives 85.
    EXPECT_EQ(v.MacAddress(), "0.17.34.51.68.85");
    EXPECT_EQ(v.IpAddress(), "10.0.0.7");
    EXPECT_EQ(v.SubMask(), "255.255.255.0");
    EXPECT_EQ(v.DefGateway(), "10.0.0.254");
    EXPECT_EQ(v.ServerModel(), "KIT-1");
    EXPECT_EQ(v.DeviceName(), "Door");
    EXPECT_EQ(v.Location(), "Hall");
    EXPECT_EQ(v.HwVersion(), "DCBA");    // 41 42 43 44, byte 3 first
    EXPECT_EQ(v.RomVersion(), "1.05a");  // 00 61 05 01
    EXPECT_EQ(v.FwVersion(), "1.19 ");   // 00 20 13 01
    EXPECT_EQ(v.Prop(), 0x0800);
    EXPECT_EQ(v.DevServerStatus(), 0x1234);
    EXPECT_EQ(v.WlanChannel(), 11);
    // 1234 is the port that belongs to the current device; a listed record must not pick it up.
    EXPECT_EQ(FoundWebPort(0, list, 1234), 80);

    // The record is copied first, so the address change leaves the list's own entry as it was.
    DeviceRecord moved = *list.At(0);
    SetRecordAddress(moved, {10, 0, 0, 8});
    EXPECT_EQ(FoundView(moved).IpAddress(), "10.0.0.8");
    EXPECT_EQ(RecordHeaderAddress(moved), (Ipv4{10, 0, 0, 7})) << "the header copy stays";
}

TEST(DeviceRecord, VersionTextsAndTheirEdges) {
    struct Case {
        const char* bytes;
        const char* text;
    };
    // Byte 3 is the number before the dot, byte 2 the number after it with at least two digits,
    // byte 1 the letter. In 00 20 13 01, 0x13 is 19 and 0x20 is a blank, which stays as a trailing
    // space; 0x64 gives 100 and is not cut to two digits.
    const Case cases[] = {
        {"00 20 13 01", "1.19 "},    {"00 61 05 01", "1.05a"},
        {"00 00 05 01", "1.05"},  // no letter
        {"00 7A 64 FF", "255.100z"}, {"00 00 00 00", "0.00"},
    };
    for (const Case& c : cases) {
        DeviceRecord r{};
        const Bytes b = Hex(c.bytes);
        std::copy(b.begin(), b.end(), r.begin() + 26);
        EXPECT_EQ(RecordFirmwareVersion(r), c.text) << c.bytes;
    }
    DeviceRecord r{};
    // The hardware version is read from byte 21 downwards, so the zero at 20 ends the text before
    // the 'Y' at 19 is reached.
    r[21] = 'X';  // hardware version ends at the first zero byte from the top
    r[20] = 0;
    r[19] = 'Y';
    EXPECT_EQ(RecordHardwareVersion(r), "X");
}

TEST(DeviceRecord, TextsWithoutTerminatorStopAtTheEndOfTheirField) {
    DeviceRecord r{};
    // The model has 32 bytes (38 to 69), the name 32 (70 to 101) and the location 64 (102 to 165).
    // With no zero between them, the field length alone can end a text.
    std::fill(r.begin() + 38, r.begin() + 70, 'M');    // model fills its field
    std::fill(r.begin() + 70, r.begin() + 102, 'N');   // so does the name
    std::fill(r.begin() + 102, r.begin() + 166, 'L');  // and the location
    // This is the first byte after the location; a reader going one byte too far would return 65
    // characters ending in X.
    r[166] = 'X';
    EXPECT_EQ(RecordServerModel(r), std::string(32, 'M'));
    EXPECT_EQ(RecordDeviceName(r), std::string(32, 'N'));
    EXPECT_EQ(RecordLocation(r), std::string(64, 'L'));
}

TEST(DeviceRecord, AShortReplyBecomesARecordWithZeros) {
    const DeviceRecord r = RecordFromBytes(Hex("FD FD 00 01 00 01 00 11 22 33 44 55 0A 00"));
    EXPECT_TRUE(IsCameraRecord(r));
    EXPECT_EQ(RecordMac(r), (MacAddress{0, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(RecordHeaderAddress(r), (Ipv4{10, 0, 0, 0}));
    EXPECT_EQ(RecordDeviceName(r), "");
}

TEST(DeviceRecord, WebPortOfASearchReplyDependsOnTheWebCameraBits) {
    struct Case {
        uint16_t flags;
        uint16_t port;
    };
    // The port at 228 counts when all three bits of 0x0700 are set. 0x0F00 has them plus 0x0800
    // and gives 8080; 0x0600 has two of them and gives 80.
    const Case cases[] = {{0x0700, 8080}, {0x0F00, 8080}, {0x0600, 80}, {0x0800, 80}, {0, 80}};
    for (const Case& c : cases) {
        EXPECT_EQ(DerivedWebPort(CameraRecord(1, c.flags)), c.port) << std::hex << c.flags;
    }
}

TEST(FoundSelection, NoSelectionAndIndexesOutsideTheListGiveEmptyValues) {
    DeviceList list;
    for (uint8_t i = 1; i <= 3; ++i) {
        list.AppendUnlessListed(CameraRecord(i));
    }
    // With three entries, 3 is the first index past the end, and -2 is the first below -1, which
    // stands for the current device. A filled current record is passed to show that it does not
    // leak into these results.
    for (const int32_t index : {-2, 3, 5, -3, 1000000}) {
        const FoundView v(SelectRecord(index, list, CameraRecord(9)));
        EXPECT_FALSE(v.selected()) << index;
        EXPECT_EQ(v.MacAddress(), "") << index;
        EXPECT_EQ(v.DeviceName(), "") << index;
        EXPECT_EQ(v.FwVersion(), "") << index;
        EXPECT_EQ(v.Prop(), 0) << index;
        EXPECT_EQ(v.DevServerStatus(), 0) << index;
        // Without a selection the port is 80, neither the caller's 1234 nor the 8080 held in the
        // records.
        EXPECT_EQ(FoundWebPort(index, list, 1234), 80) << index;
    }
    // Index -1 takes the record passed as the current device, recognisable by its last MAC byte 9,
    // and its web port is the one the caller supplies.
    const FoundView current(SelectRecord(-1, list, CameraRecord(9)));
    EXPECT_EQ(current.MacAddress(), "0.17.34.51.68.9");
    EXPECT_EQ(FoundWebPort(-1, list, 1234), 1234);
}

TEST(DeviceList, OneRecordPerMac) {
    DeviceList list;
    // The return value is the new number of entries, so 0 is free to mean that the MAC was already
    // listed.
    EXPECT_EQ(list.AppendUnlessListed(CameraRecord(1)), 1u);
    EXPECT_EQ(list.AppendUnlessListed(CameraRecord(2)), 2u);
    DeviceRecord again = CameraRecord(1);
    // Byte 70 starts the name, so this record would read "Zoor". Finding "Door" afterwards shows
    // that the first record of a MAC stays and a later one does not update it.
    again[70] = 'Z';
    EXPECT_EQ(list.AppendUnlessListed(again), 0u);
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(RecordDeviceName(*list.At(0)), "Door");
    EXPECT_TRUE(list.Lists(RecordMac(again)));
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    // After clearing, index 0 is outside the list, and At gives a result that tests as false
    // instead of a record.
    EXPECT_FALSE(list.At(0));
}

DeviceRecord ModelFamilyRecord(uint16_t webPort) {
    // The record is made by the same conversion that multicast replies go through, so these tests
    // see its real layout. Mask and gateway are left unset because the family does not depend on
    // them here.
    MulticastFind find;
    find.mac = {0, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E};
    find.address = {10, 0, 0, 8};
    find.webPort = webPort;
    find.flagByte = 1;
    find.name = "Gate";
    return RecordFromMulticastFind(find, 0);
}

// The fake queries write their calls down here, so a test can check which questions were asked,
// not just the family that came out.
struct Asked {
    std::vector<MacAddress> extended;
    std::vector<std::string> pages;
    std::vector<int32_t> webPorts;
};

// The callbacks keep a reference to asked, so it must outlive the returned queries. An empty
// extendedFamily plays the part of a query that failed.
FamilyQueries Queries(Asked& asked, std::optional<int32_t> extendedFamily,
                      std::vector<std::string> servedPages = {}) {
    FamilyQueries q;
    q.extendedInfo = [&asked, extendedFamily](const MacAddress& mac) {
        asked.extended.push_back(mac);
        return extendedFamily;
    };
    q.pageAnswers = [&asked, servedPages](const char* path) {
        asked.pages.push_back(path);
        // The whole path is compared, so serving "/goform/serial.cgi" does not also answer for
        // "/goform/serial". The request was noted before this, whether or not the page is served.
        return std::find(servedPages.begin(), servedPages.end(), path) != servedPages.end();
    };
    q.setRemoteWebPort = [&asked](int32_t port) { asked.webPorts.push_back(port); };
    return q;
}

TEST(FoundProtocol, PlainFlagsGiveFamilyZeroOrOne) {
    DeviceList list;
    list.AppendUnlessListed(CameraRecord(1, 0x0800));
    list.AppendUnlessListed(CameraRecord(2, 0x0000));
    list.AppendUnlessListed(CameraRecord(3, 0x0E00));  // 0x600 of the web bits: not a web camera
    Asked asked;
    // The fake would answer 5, so a 1 or 0 shows that the family came from the flags: 0x0800 set
    // gives 1, clear gives 0.
    EXPECT_EQ(FoundProtocolOf(0, list, {}, Queries(asked, 5)), 1);
    EXPECT_EQ(FoundProtocolOf(1, list, {}, Queries(asked, 5)), 0);
    EXPECT_EQ(FoundProtocolOf(2, list, {}, Queries(asked, 5)), 1);
    EXPECT_EQ(FoundProtocolOf(-2, list, {}, Queries(asked, 5)), 0);
    EXPECT_EQ(FoundProtocolOf(7, list, {}, Queries(asked, 5)), 0);
    // For -1 the flags come from the current device's record, and plain flags settle it without
    // asking for pages.
    EXPECT_EQ(FoundProtocolOf(-1, list, CameraRecord(4, 0x0800), Queries(asked, 5)), 1);
    EXPECT_TRUE(asked.extended.empty());
    EXPECT_TRUE(asked.pages.empty());
}

TEST(FoundProtocol, AModelFamilyEntryIsFamilyThreeWithItsWebPort) {
    DeviceList list;
    list.AppendUnlessListed(ModelFamilyRecord(8081));
    Asked asked;
    EXPECT_EQ(FoundProtocolOf(0, list, {}, Queries(asked, 5)), 3);
    EXPECT_TRUE(asked.extended.empty()) << "a model-family entry is not asked";
    // Besides returning the family, the call hands the entry's web port to setRemoteWebPort.
    EXPECT_EQ(asked.webPorts, (std::vector<int32_t>{8081}));
}

TEST(FoundProtocol, AWebCameraOfTheSearchIsAskedForItsExtendedInformation) {
    DeviceList list;
    list.AppendUnlessListed(CameraRecord(1, 0x0700));
    Asked asked;
    EXPECT_EQ(FoundProtocolOf(0, list, {}, Queries(asked, 5)), 5);
    ASSERT_EQ(asked.extended.size(), 1u);
    EXPECT_EQ(asked.extended[0], RecordMac(CameraRecord(1)));
    // When the extended query succeeds, its answer is the family and no web port is set.
    EXPECT_TRUE(asked.webPorts.empty());
}

TEST(FoundProtocol, WhenTheExtendedQueryFailsTheWebPortComesFromWhereTheRecordKeepsIt) {
    // A camera's own record holds its hardware version at 18 ("ABCD" =
    // 0x44434241); its web port is the one the search kept at 244.
    DeviceRecord udp = CameraRecord(1, 0x0700);
    // 90 1F replaces the 80 at 244 with 8080, so the port reported below can be told from a plain
    // default of 80.
    udp[244] = 0x90;
    udp[245] = 0x1F;
    DeviceList list;
    list.AppendUnlessListed(udp);
    Asked asked;
    EXPECT_EQ(FoundProtocolOf(0, list, {}, Queries(asked, std::nullopt)), 3);
    EXPECT_EQ(asked.webPorts, (std::vector<int32_t>{8080}));
    EXPECT_EQ(RecordWebPort(udp), 8080);
    // A model-family record gives its port from byte 18, where a camera record has its hardware
    // version; the record kind has to be settled before the port is read.
    EXPECT_EQ(RecordWebPort(ModelFamilyRecord(554)), 554);
}

TEST(FoundProtocol, TheCurrentDeviceIsAskedByItsWebPages) {
    DeviceList list;
    struct Case {
        std::vector<std::string> served;
        int32_t family;
        std::size_t asked;
    };
    // The pages are tried in order and the first answer ends the search: the first page means 4,
    // the second 5 after two requests, and none leaves 3, also after two requests.
    const Case cases[] = {
        {{"/goform/serial"}, 4, 1},
        {{"/goform/serial.cgi"}, 5, 2},
        {{}, 3, 2},
    };
    for (const Case& c : cases) {
        Asked asked;
        // The fake extended query would say 4, yet the results 5 and 3 appear: the current device
        // is judged by its pages and not by that query.
        EXPECT_EQ(FoundProtocolOf(-1, list, CameraRecord(1, 0x0700), Queries(asked, 4, c.served)),
                  c.family);
        EXPECT_EQ(asked.pages.size(), c.asked);
    }
    Asked asked;
    EXPECT_EQ(FoundProtocolOf(-1, list, ModelFamilyRecord(80), Queries(asked, 4)), 3);
    EXPECT_TRUE(asked.pages.empty());
}

}  // namespace
}  // namespace pv::discovery::test
