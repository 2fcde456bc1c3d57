// The model family's tagged packets by table: the four request forms byte
// for byte, replies with wrong tags, short packets and announced lengths past
// what arrived, access-point lists longer than the table or than the bytes,
// the status block's flags and what it writes into the device record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "imagecontrol/discovery/ulvond_exchange.h"
#include "imagecontrol/discovery/ulvond_packets.h"

namespace pv::discovery {
namespace {

using Packet = std::vector<uint8_t>;

// A packet of `size` zero bytes with the tag (or another) at 0.
Packet Tagged(std::size_t size, std::string_view tag = "Quilmorant") {
    Packet p(size, 0);
    std::memcpy(p.data(), tag.data(), std::min(tag.size(), size));
    return p;
}

void U32At(Packet& p, std::size_t at, uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) {
        p[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

void TextAt(Packet& p, std::size_t at, std::string_view text) {
    std::memcpy(p.data() + at, text.data(), text.size());
}

// The request a table row expects: tag, command at 16, then the listed
// pieces of data at their offsets.
struct Piece {
    std::size_t at;
    std::string bytes;
};
Packet Expected(uint32_t command, const std::vector<Piece>& pieces) {
    Packet p = Tagged(128);
    U32At(p, 16, command);
    for (const Piece& piece : pieces) {
        TextAt(p, piece.at, piece.bytes);
    }
    return p;
}

Packet AsPacket(const UlvondPacket& packet) {
    return Packet(packet.begin(), packet.end());
}

TEST(UlvondRequests, EachFormLaysOutItsDataAndZeroesTheRest) {
    const std::string text70(70, 'k');
    struct Row {
        const char* what;
        UlvondPacket built;
        Packet expected;
    };
    const Row rows[] = {
        {"no data", UlvondRequest(83), Expected(83, {})},
        {"bytes form", UlvondBytesRequest(24, "10.0.0.9", 8), Expected(24, {{20, "10.0.0.9"}})},
        // The host's length passes the text: only what the text holds goes
        // out, the rest of the field stays zero.
        {"length past a short text", UlvondBytesRequest(52, "lab", 64),
         Expected(52, {{20, "lab"}})},
        {"length shorter than the text", UlvondBytesRequest(52, "laboratory", 3),
         Expected(52, {{20, "lab"}})},
        {"bytes form stops at 64", UlvondBytesRequest(63, text70, 70),
         Expected(63, {{20, text70.substr(0, 64)}})},
        {"counted form", UlvondCountedRequest(16, 5, "abcde"),
         Expected(16, {{20, std::string("\x05\0\0\0", 4)}, {24, "abcde"}})},
        {"counted form keeps 16 bytes", UlvondCountedRequest(16, 40, text70),
         Expected(16, {{20, std::string("\x28\0\0\0", 4)}, {24, text70.substr(0, 16)}})},
        {"pair form", UlvondPairRequest(46, "admin", "pw"),
         Expected(46, {{20, "admin"}, {84, "pw"}})},
        {"pair form cuts both texts", UlvondPairRequest(46, text70, text70),
         Expected(46, {{20, text70.substr(0, 64)}, {84, text70.substr(0, 44)}})},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(AsPacket(row.built), row.expected) << row.what;
    }
}

TEST(UlvondReplies, TagStatusAndDataBoundedByWhatArrived) {
    const auto reply = [](std::string_view tag, std::size_t size, uint32_t status, uint32_t length,
                          std::string_view data) {
        Packet p = Tagged(size, tag);
        if (size >= 20) {
            U32At(p, 16, status);
        }
        if (size >= 24) {
            U32At(p, 20, length);
            std::memcpy(p.data() + 24, data.data(), std::min(data.size(), size - 24));
        }
        return p;
    };
    const std::string long104(104, 'v');
    struct Row {
        const char* what;
        Packet bytes;
        bool read;
        uint32_t status;
        std::string data;
    };
    const Row rows[] = {
        {"done with data", reply("Quilmorant", 128, 81, 4, "00:1"), true, 81, "00:1"},
        {"another status", reply("Quilmorant", 128, 0, 0, ""), true, 0, ""},
        {"wrong tag", reply("Quilmorand", 128, 81, 4, "abcd"), false, 0, ""},
        {"tag only", Tagged(10), false, 0, ""},
        {"nothing", Packet{}, false, 0, ""},
        {"status without length", reply("Quilmorant", 20, 81, 0, ""), true, 81, ""},
        {"length past the bytes that came", reply("Quilmorant", 30, 81, 100, "abcdef"), true, 81,
         "abcdef"},
        {"length past the packet", reply("Quilmorant", 128, 81, 5000, long104), true, 81, long104},
    };
    for (const Row& row : rows) {
        const std::optional<UlvondReply> got = ReadUlvondReply(row.bytes);
        ASSERT_EQ(got.has_value(), row.read) << row.what;
        if (got) {
            EXPECT_EQ(got->status, row.status) << row.what;
            EXPECT_EQ(std::string(got->data.begin(), got->data.end()), row.data) << row.what;
        }
    }
}

// An access-point reply announcing `announced` items and carrying `carried`
// whole items (plus `extra` bytes of a cut one).
Packet AccessPointReply(uint32_t announced, std::size_t carried, std::size_t extra = 0,
                        std::string_view tag = "Quilmorant") {
    Packet p = Tagged(20 + 59 * carried + extra, tag);
    U32At(p, 16, announced);
    for (std::size_t i = 0; i < carried; ++i) {
        const std::size_t at = 20 + 59 * i;
        U32At(p, at, 0x1000 + static_cast<uint32_t>(i));
        TextAt(p, at + 4, "00:11:22:33:44:" + std::to_string(10 + i));
        TextAt(p, at + 22, "net" + std::to_string(i));
        p[at + 55] = static_cast<uint8_t>(i + 1);
        p[at + 56] = 2;
        p[at + 57] = static_cast<uint8_t>(90 - i);
        p[at + 58] = 1;
    }
    return p;
}

TEST(UlvondAccessPoints, CountBoundedByTheTableAndByTheItemsThatArrived) {
    struct Row {
        const char* what;
        Packet bytes;
        std::optional<std::size_t> count;
    };
    const Row rows[] = {
        {"as announced", AccessPointReply(3, 3), 3},
        {"40 announced and sent: the table keeps 32", AccessPointReply(40, 33, 59 * 7), 32},
        {"more announced than sent", AccessPointReply(9, 2), 2},
        {"a cut last item is not read", AccessPointReply(3, 2, 30), 2},
        {"a count far past everything", AccessPointReply(0xFFFFFFFF, 1), 1},
        {"none", AccessPointReply(0, 0), 0},
        {"head only", Tagged(16), 0},
        {"wrong tag", AccessPointReply(3, 3, 0, "quilmorant"), std::nullopt},
    };
    for (const Row& row : rows) {
        const auto items = ReadAccessPointList(row.bytes);
        ASSERT_EQ(items.has_value(), row.count.has_value()) << row.what;
        if (items) {
            EXPECT_EQ(items->size(), *row.count) << row.what;
        }
    }
    const auto items = ReadAccessPointList(AccessPointReply(40, 33, 59 * 7));
    ASSERT_TRUE(items);
    const AccessPoint last = items->back();
    EXPECT_EQ(last.magic, 0x1000u + 31);
    EXPECT_EQ(last.bssid, "00:11:22:33:44:41");
    EXPECT_EQ(last.ssid, "net31");
    EXPECT_EQ(last.channel, 32);
    EXPECT_EQ(last.encryptionMode, 2);
    EXPECT_EQ(last.signalStrength, 90 - 31);
    EXPECT_EQ(last.bssMode, 1);
}

TEST(UlvondAccessPoints, TextsWithoutTerminatorStopAtTheirField) {
    Packet p = AccessPointReply(1, 1);
    std::memset(p.data() + 24, 'B', 18);  // BSSID fills its field
    std::memset(p.data() + 42, 'S', 33);  // SSID fills its field
    const auto items = ReadAccessPointList(p);
    ASSERT_TRUE(items && items->size() == 1);
    EXPECT_EQ((*items)[0].bssid, std::string(18, 'B'));
    EXPECT_EQ((*items)[0].ssid, std::string(33, 'S'));
}

TEST(UlvondStatus, FlagsCombineTheFamilyFlagsWithThePanTiltBit) {
    struct Row {
        uint8_t panTilt, wireless;
        uint16_t flags;
    };
    const Row rows[] = {
        {0, 0, 0xC7C8}, {1, 0, 0xC7D8}, {0, 1, 0xE7C8},
        {1, 1, 0xE7D8}, {2, 7, 0xC7C8},  // only the value 1 sets a flag
    };
    for (const Row& row : rows) {
        UlvondStatusBlock block{};
        block[80] = row.panTilt;
        block[81] = row.wireless;
        EXPECT_EQ(StatusFlags(block), row.flags) << int(row.panTilt) << "/" << int(row.wireless);
        EXPECT_EQ(StatusPanTilt(block), row.panTilt == 1);
        EXPECT_EQ(StatusWireless(block), row.wireless == 1);
        DeviceRecord record{};
        ApplyStatusToRecord(block, record);
        EXPECT_EQ(RecordFlags(record), row.flags);
        EXPECT_TRUE(IsWebCamera(RecordFlags(record))) << "a status reply keeps the web-camera mark";
    }
}

TEST(UlvondStatus, BlockFillsNameModelMacAndAddress) {
    Packet data(104, 0);
    TextAt(data, 0, "GarageCam-Sixteen");  // 17 letters: the name is 16 bytes
    const uint8_t mac[] = {0x00, 0x0F, 0x7C, 0x01, 0x02, 0x03};
    const uint8_t ip[] = {192, 168, 1, 77};
    std::memcpy(data.data() + 32, mac, 6);
    std::memcpy(data.data() + 38, ip, 4);
    data[81] = 1;
    const UlvondStatusBlock block = StatusBlockFrom(data);
    EXPECT_TRUE(std::all_of(block.begin() + 104, block.end(), [](uint8_t b) { return b == 0; }));
    DeviceRecord record{};
    ApplyStatusToRecord(block, record);
    EXPECT_EQ(RecordDeviceName(record), "GarageCam-Sixtee");  // the first 16 bytes
    EXPECT_EQ(RecordServerModel(record), RecordDeviceName(record));
    EXPECT_EQ(RecordMac(record), (MacAddress{0x00, 0x0F, 0x7C, 0x01, 0x02, 0x03}));
    EXPECT_EQ(std::vector<uint8_t>(record.begin() + 222, record.begin() + 228),
              std::vector<uint8_t>(std::begin(mac), std::end(mac)));
    EXPECT_EQ(RecordAddress(record), (Ipv4{192, 168, 1, 77}));
    EXPECT_EQ(RecordHeaderAddress(record), (Ipv4{192, 168, 1, 77}));
    EXPECT_EQ(RecordFlags(record), 0xE7C8);
}

TEST(UlvondExchangeRule, ReplyIsCompleteByItsOwnAnnouncement) {
    const auto head = [](std::size_t size, uint32_t at16, uint32_t at20) {
        Packet p = Tagged(size);
        if (size >= 20) {
            U32At(p, 16, at16);
        }
        if (size >= 24) {
            U32At(p, 20, at20);
        }
        return p;
    };
    struct Row {
        const char* what;
        Packet sofar;
        bool accessPoints;
        std::size_t needs;
    };
    const Row rows[] = {
        {"nothing yet", {}, false, 24},
        {"plain head", head(24, 81, 10), false, 34},
        {"plain length past the packet", head(24, 81, 9999), false, 128},
        {"list before its count", head(12, 0, 0), true, 20},
        {"list of three", head(20, 3, 0), true, 20 + 3 * 59},
        {"list announcing 40", head(20, 40, 0), true, 20 + 32 * 59},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(UlvondReplyNeeds(row.sofar, row.accessPoints), row.needs) << row.what;
    }
}

}  // namespace
}  // namespace pv::discovery
