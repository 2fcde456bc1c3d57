// The packets of the multicast group byte by byte, the readers of the
// replies against short, long and unterminated ones, the record built from a
// find, and the local tag table's texts.
#include <gtest/gtest.h>

#include "hex.h"
#include "imagecontrol/discovery/local_tag_table.h"
#include "imagecontrol/discovery/multicast_packets.h"

namespace pv::discovery::test {
namespace {

// A tag is ten bytes, the six of the MAC and then the four of the address. The decimal 17, 34, 51
// appear in the packets as 11, 22, 33.
const LocalTag kTag = MakeLocalTag({0, 17, 34, 51, 68, 85}, {10, 0, 0, 5});
// In the requests that name a device, this MAC goes to bytes 11 to 16 and this address to 17 to
// 20, right after the sender's tag.
const MulticastTarget kMulticastTarget{{0x00, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E}, {192, 168, 0, 30}};

TEST(MulticastRequests, SearchIsTheTypeAndTheTag) {
    // The whole request is 11 bytes: type 1, then the tag. It names no device, since it is meant
    // for the group.
    EXPECT_EQ(ToHex(MulticastSearchRequest(kTag)), "01 00 11 22 33 44 55 0A 00 00 05");
    EXPECT_EQ(LocalTagAddress(kTag), (Ipv4{10, 0, 0, 5}));
}

TEST(MulticastRequests, PasswordCheckCarriesUserSeparatorAndPassword) {
    // Bytes 24 to 27 hold the length of the text that starts at 28, low byte first. Here it is 5:
    // "u", the separator 55 AA and "pw".
    const Bytes request = MulticastPasswordRequest(kTag, kMulticastTarget, "u", "pw");
    EXPECT_EQ(ToHex(request),
              "03 00 11 22 33 44 55 0A 00 00 05 00 0A 0B 0C 0D 0E C0 A8 00 1E 04 00 00"
              " 05 00 00 00 75 55 AA 70 77");
    // The text is len(u) + 2 + len(p) long, with no terminator.
    for (const auto& [user, password] : std::vector<std::pair<std::string, std::string>>{
             {"", ""}, {"admin", "secret"}, {std::string(300, 'a'), "p"}}) {
        const Bytes r = MulticastPasswordRequest(kTag, kMulticastTarget, user, password);
        // Two empty texts still leave the separator, so n is 2 and the packet 30 bytes. The
        // 300-letter user gives n = 303, which needs the second length byte and shows that long
        // names are not cut.
        const std::size_t n = user.size() + 2 + password.size();
        EXPECT_EQ(r.size(), 28 + n);
        EXPECT_EQ(base::ByteView(r).U32Le(24), n);
    }
}

TEST(MulticastRequests, SetAddressCarriesTextsInFieldsAndTheAddressAfterItsLength) {
    // Of 0x102 the low byte 02 appears at 21, and the two bytes after it are zero; the upper part
    // of the value is not sent.
    const Bytes request = MulticastSetAddressRequest(kTag, kMulticastTarget, 0x102, "255.255.255.0",
                                                     "0.0.0.0", "10.0.0.9");
    Bytes expected = Hex("05 00 11 22 33 44 55 0A 00 00 05 00 0A 0B 0C 0D 0E C0 A8 00 1E 02 00 00");
    // The mask fills bytes 24 to 39 and the gateway 40 to 55, both padded with zeros, so the parts
    // after them have fixed places.
    const Bytes mask = HexPadded("32 35 35 2E 32 35 35 2E 32 35 35 2E 30", 16);
    const Bytes gateway = HexPadded("30 2E 30 2E 30 2E 30", 16);
    expected.insert(expected.end(), mask.begin(), mask.end());
    expected.insert(expected.end(), gateway.begin(), gateway.end());
    const Bytes tail = Hex("08 00 00 00 31 30 2E 30 2E 30 2E 39");
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(ToHex(request), ToHex(expected));
    // A text longer than its field keeps its terminator inside the field.
    const Bytes longMask =
        MulticastSetAddressRequest(kTag, kMulticastTarget, 0, "255.255.255.255XX", "", "1.2.3.4");
    // The 17 characters are cut to 15, which leaves byte 39, the last of the 16-byte field, for
    // the terminator.
    EXPECT_EQ(base::ByteView(longMask).Text(24, 16), "255.255.255.255");
    EXPECT_EQ(longMask[39], 0);
}

TEST(MulticastRequests, WirelessInformationIsTypeTagMacAndAddress) {
    // This request ends after the device's address, at 21 bytes, with no number or text behind it.
    EXPECT_EQ(ToHex(MulticastWirelessRequest(kTag, kMulticastTarget)),
              "08 00 11 22 33 44 55 0A 00 00 05 00 0A 0B 0C 0D 0E C0 A8 00 1E");
}

Bytes SearchReply(const std::string& name, int32_t announced, std::size_t size = 460) {
    // The buffer has at least 460 bytes while the fields are written, enough for the gateway at
    // 444 to 459. The cut to the requested size comes last, so short replies are real ones that
    // break off.
    Bytes b(std::max<std::size_t>(size, 460), 0);
    b[0] = 7;
    std::copy(kTag.begin(), kTag.end(), b.begin() + 1);
    // The device's MAC lands at 11, its address at 17 and the port at 22, low byte first: 91 1F is
    // 0x1F91, 8081.
    const Bytes fields = Hex("00 0A 0B 0C 0D 0E C0 A8 00 1E 00 91 1F");  // MAC, address, port 8081
    std::copy(fields.begin(), fields.end(), b.begin() + 11);
    b[58] = 1;
    // The announced length is written as given and need not fit the name. A negative one such as
    // -5 goes out as FB FF FF FF.
    base::PutU32Le(b, 68, static_cast<uint32_t>(announced));
    std::copy(name.begin(), name.end(), b.begin() + 72);
    base::PutText(b, 428, "255.255.0.0");
    base::PutText(b, 444, "192.168.0.1");
    b.resize(size);
    return b;
}

TEST(MulticastReplies, ATypeSevenReplyCountsOnlyWithItsTag) {
    const Bytes reply = SearchReply("Gate", 4);
    EXPECT_TRUE(IsReplyFor(reply, MulticastType::SearchReply, kTag));
    EXPECT_FALSE(IsReplyFor(reply, MulticastType::WirelessReply, kTag));
    // This tag differs from kTag in its last byte alone, so the whole tag must match, not just the
    // MAC.
    const LocalTag other = MakeLocalTag({0, 17, 34, 51, 68, 85}, {10, 0, 0, 6});
    EXPECT_FALSE(IsReplyFor(reply, MulticastType::SearchReply, other));
    // Ten bytes hold the type and nine of the ten tag bytes; such a reply must be refused before
    // the comparison runs past its end.
    EXPECT_FALSE(
        IsReplyFor(Bytes(reply.begin(), reply.begin() + 10), MulticastType::SearchReply, kTag));
}

TEST(MulticastReplies, TheNameIsWhatArrivedOfItsAnnouncedLength) {
    struct Case {
        const char* what;
        Bytes reply;
        std::string name;
    };
    // The name starts at 72, so a reply of 80 bytes holds 8 characters of it and one of 76 holds
    // 4, whatever length is announced. 0x7FFFFFFF is the largest signed 32-bit number: adding an
    // offset to it in that type would overflow, so it has to be compared with what is left.
    const Case cases[] = {
        {"as announced", SearchReply("Gate camera", 11), "Gate camera"},
        {"announced shorter", SearchReply("Gate camera", 4), "Gate"},
        {"announced 0", SearchReply("Gate", 0), ""},
        {"announced negative", SearchReply("Gate", -5), ""},
        {"announced past the end", SearchReply("Gate camera", 5000, 80), "Gate cam"},
        {"announced past any datagram", SearchReply("Gate", 0x7FFFFFFF, 76), "Gate"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadSearchReply(c.reply).name, c.name) << c.what;
    }
}

TEST(MulticastReplies, FieldsAndTextsAreBoundedByWhatArrived) {
    MulticastFind find = ReadSearchReply(SearchReply("Gate", 4));
    EXPECT_EQ(find.mac, (MacAddress{0x00, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E}));
    EXPECT_EQ(find.address, (Ipv4{192, 168, 0, 30}));
    EXPECT_EQ(find.webPort, 8081);
    EXPECT_EQ(find.flagByte, 1);
    EXPECT_EQ(find.mask, "255.255.0.0");
    EXPECT_EQ(find.gateway, "192.168.0.1");

    Bytes unterminated = SearchReply("Gate", 4);
    // From 428 to the end no zero byte remains. The mask must stop at 444, where the gateway
    // starts, and the gateway at the end of the reply.
    std::fill(unterminated.begin() + 428, unterminated.end(), '9');
    find = ReadSearchReply(unterminated);
    EXPECT_EQ(find.mask, std::string(16, '9'));
    EXPECT_EQ(find.gateway, std::string(16, '9'));

    // 434 bytes leave six characters of the mask, and the gateway's field would begin after the
    // end, so it is empty.
    find = ReadSearchReply(SearchReply("Gate", 4, 434));  // ends inside the mask
    EXPECT_EQ(find.mask, "255.25");
    EXPECT_EQ(find.gateway, "");

    // Three bytes end before the MAC at 11; the reader returns its default values and reports no
    // error.
    find = ReadSearchReply(Bytes(kTag.begin(), kTag.begin() + 3));
    EXPECT_EQ(find.mac, MacAddress{});
    EXPECT_EQ(find.webPort, 0);
    EXPECT_EQ(find.name, "");
}

TEST(MulticastReplies, RecordOfAFind) {
    MulticastFind find = ReadSearchReply(SearchReply("Gate", 4));
    const DeviceRecord r = RecordFromMulticastFind(find, 3);
    // The record starts with 02 and not a camera's FD FD. The address appears at 12 and again at
    // 30, the port at 18, and the version bytes from 22 to 29 stay zero.
    EXPECT_EQ(ToHex(Bytes(r.begin(), r.begin() + 38)),
              "02 00 00 00 00 00 00 0A 0B 0C 0D 0E C0 A8 00 1E 00 00 91 1F 00 00 00 00 00 00"
              " 00 00 00 00 C0 A8 00 1E 00 00 00 00");
    EXPECT_FALSE(IsCameraRecord(r));
    EXPECT_EQ(RecordServerModel(r), "N/A");
    EXPECT_EQ(RecordDeviceName(r), "Gate");
    EXPECT_EQ(RecordLocation(r), "");
    EXPECT_EQ(RecordDevServerStatus(r), 3);
    // 0xC7C8 contains all three bits of 0x0700, the web camera bits that the web port and family
    // rules look at.
    EXPECT_EQ(RecordFlags(r), 0xC7C8);
    EXPECT_EQ(RecordAddress(r), (Ipv4{192, 168, 0, 30}));
    EXPECT_EQ(RecordMask(r), (Ipv4{255, 255, 0, 0}));
    EXPECT_EQ(RecordGateway(r), (Ipv4{192, 168, 0, 1}));
    // The port is stored twice, once at 18 and once in the place where the search keeps it, so
    // both getters must agree.
    EXPECT_EQ(RecordKeptWebPort(r), 8081);
    EXPECT_EQ(RecordWebPort(r), 8081);
    // These bytes lie between the gateway, which ends at 181, and the kept port at 244. They
    // include 184 and 228, where a camera record has its channel and its second port.
    for (std::size_t i = 182; i < 244; ++i) {
        EXPECT_EQ(r[i], 0) << "byte " << i;
    }

    find.flagByte = 0;
    // A flag byte of 0 adds the bit 0x2000 and leaves the others as they were: 0xC7C8 + 0x2000 =
    // 0xE7C8.
    EXPECT_EQ(RecordFlags(RecordFromMulticastFind(find, 0)), 0xE7C8);
    find.name = "";
    EXPECT_EQ(RecordDeviceName(RecordFromMulticastFind(find, 0)), "N/A");
    // Writing is stricter than reading: 31 of the 40 letters go to bytes 70 to 100, although the
    // getter would accept 32 without a terminator.
    find.name = std::string(40, 'n');
    const DeviceRecord cut = RecordFromMulticastFind(find, 0);
    EXPECT_EQ(RecordDeviceName(cut), std::string(31, 'n'));
    EXPECT_EQ(cut[101], 0) << "the name field keeps its terminator";
    EXPECT_EQ(cut[102], 0) << "nothing runs into the location";
    find.mask = "not an address";
    EXPECT_EQ(RecordMask(RecordFromMulticastFind(find, 0)), Ipv4{});
}

TEST(MulticastReplies, PasswordAndWirelessReplies) {
    // 29 bytes is the shortest reply that contains byte 28, where the result is. A 1 there means
    // accepted; the 2 tried next does not, so testing for non-zero would be wrong.
    Bytes accepted(29, 0);
    accepted[0] = 4;
    accepted[28] = 1;
    EXPECT_TRUE(PasswordAccepted(accepted));
    accepted[28] = 2;
    EXPECT_FALSE(PasswordAccepted(accepted));
    EXPECT_FALSE(PasswordAccepted(Bytes(20, 0))) << "a reply that ends before byte 28";

    Bytes w(130, 0);
    w[0] = 9;
    const Bytes address = Hex("0A 00 00 08");
    std::copy(address.begin(), address.end(), w.begin() + 17);
    w[59] = 1;
    // The network name has 33 bytes, 60 to 92, directly followed by the connect status at 93.
    base::PutText(w, 60, "net");
    w[93] = 2;
    w[94] = 3;
    w[95] = 77;
    w[96] = 11;
    w[97] = 4;
    base::PutU32Le(w, 98, 1000);
    // The packet counts at 98 and 102 are read as signed 32-bit numbers, low byte first, so
    // 0xFFFFFFFF comes out as -1.
    base::PutU32Le(w, 102, 0xFFFFFFFF);
    WirelessInfo info = ReadWirelessReply(w);
    EXPECT_EQ(info.address, (Ipv4{10, 0, 0, 8}));
    EXPECT_EQ(info.status, 1);
    EXPECT_EQ(info.ssid, "net");
    EXPECT_EQ(info.connectStatus, 2);
    EXPECT_EQ(info.countryCode, 3);
    EXPECT_EQ(info.signalStrength, 77);
    EXPECT_EQ(info.channel, 11);
    EXPECT_EQ(info.security, 4);
    EXPECT_EQ(info.receivePackets, 1000);
    EXPECT_EQ(info.transmitPackets, -1);
    // With all 33 bytes filled there is no terminator, and the reader must stop before byte 93
    // instead of taking the status into the name.
    std::fill(w.begin() + 60, w.begin() + 93, 'S');
    EXPECT_EQ(ReadWirelessReply(w).ssid, std::string(33, 'S'));
    // The cut leaves two bytes of the name and removes the channel at 96, which then reads as 0.
    w.resize(62);
    info = ReadWirelessReply(w);
    EXPECT_EQ(info.ssid, "SS");
    EXPECT_EQ(info.channel, 0);
}

TEST(LocalTagTable, EntriesAsTenNumbers) {
    LocalTagTable table;
    table.SetEntry(0, kTag);
    EXPECT_EQ(table.EntryText(0), "0.17.34.51.68.85.10.0.0.5");
    // An entry inside the table that was never set reads as ten zeros; an index outside it gives
    // an empty text.
    EXPECT_EQ(table.EntryText(9), "0.0.0.0.0.0.0.0.0.0");
    for (const int32_t outside : {-1, 10, 1000}) {
        EXPECT_EQ(table.EntryText(outside), "") << outside;
    }
}

TEST(LocalTagTable, SetFromText) {
    struct Case {
        const char* text;
        const char* stored;
    };
    // Numbers keep their low eight bits: 257 gives 1 and 511 gives 255. A part that is no number,
    // like x, stores 0 and still uses up its place, so 7 is the second byte. For the twenty nines
    // the result is 255 by exact arithmetic too, since 10^20 is a multiple of 256.
    const Case cases[] = {
        {"1.2.3.4.5.6.7.8.9.10", "1.2.3.4.5.6.7.8.9.10"},
        {"256.257.511.0", "0.1.255.0.0.0.0.0.0.0"},  // modulo 256, missing ones 0
        {"1.2.3.4.5.6.7.8.9.10.11.12", "1.2.3.4.5.6.7.8.9.10"},
        {"x.7", "0.7.0.0.0.0.0.0.0.0"},
        {"99999999999999999999", "255.0.0.0.0.0.0.0.0.0"},
    };
    for (const Case& c : cases) {
        LocalTagTable table;
        // The entry starts full of nines, so a zero in the result was written by the text and is
        // not left over.
        table.SetEntry(4, MakeLocalTag({9, 9, 9, 9, 9, 9}, {9, 9, 9, 9}));
        table.SetEntryText(4, c.text);
        EXPECT_EQ(table.EntryText(4), c.stored) << c.text;
    }
    LocalTagTable table;
    table.SetEntry(2, kTag);
    table.SetEntryText(2, "");
    EXPECT_EQ(table.EntryText(2), "0.17.34.51.68.85.10.0.0.5") << "only the first byte, already 0";
    // A first byte of 7 makes the effect of an empty text visible: it becomes 0 and the other nine
    // bytes keep their values, unlike "x.7" above, which clears the rest.
    table.SetEntry(2, MakeLocalTag({7, 17, 34, 51, 68, 85}, {10, 0, 0, 5}));
    table.SetEntryText(2, "");
    EXPECT_EQ(table.EntryText(2), "0.17.34.51.68.85.10.0.0.5");
    // Writes to 10 and -1, just outside the table at either end, are ignored, and the last entry
    // next to 10 stays zero.
    table.SetEntryText(10, "1.2.3");
    table.SetEntryText(-1, "1.2.3");
    EXPECT_EQ(table.EntryText(9), "0.0.0.0.0.0.0.0.0.0");
    table.setLastWritten(3);
    EXPECT_EQ(table.lastWritten(), 3);
}

}  // namespace
}  // namespace pv::discovery::test
