// The TFTP packets byte for byte, and the acknowledgements the client takes.
#include <gtest/gtest.h>

#include <vector>

#include "pv/tftp/tftp_packets.h"

namespace pv::tftp {
namespace {

// The name field is empty, so its terminating zero directly follows the opcode: 2 + 1 + 5 + 1 = 9
// bytes.
TEST(TftpPackets, WriteRequestIsTheNineByteOctetForm) {
    EXPECT_EQ(WriteRequest(), (Bytes{0, 2, 0, 'o', 'c', 't', 'e', 't', 0}));
}

TEST(TftpPackets, DataPacketCarriesItsBlockAndAtMost512Bytes) {
    struct Case {
        const char* name;
        uint16_t block;
        std::size_t payload;
        Bytes head;
        std::size_t size;
    };
    // The expected size is the four header bytes plus the payload capped at 512, so 488 gives 492
    // and 600 gives 516.
    const Case cases[] = {
        {"first full block", 1, 512, {0, 3, 0, 1}, 516},
        {"short last block", 2, 488, {0, 3, 0, 2}, 492},
        {"empty last block", 3, 0, {0, 3, 0, 3}, 4},
        {"high byte of the block", 0x1234, 7, {0, 3, 0x12, 0x34}, 11},
        {"last block number", 0xFFFF, 1, {0, 3, 0xFF, 0xFF}, 5},
        {"more than a block is cut", 9, 600, {0, 3, 0, 9}, 516},
    };
    for (const Case& c : cases) {
        Bytes payload(c.payload);
        // The values repeat only after 256 bytes, so a payload copied from a few bytes off would
        // not match.
        for (std::size_t i = 0; i < payload.size(); ++i) {
            payload[i] = static_cast<uint8_t>(i * 7 + 1);
        }
        const Bytes packet = DataPacket(c.block, payload);
        // This must stop the test on a mismatch, because the next lines read four header bytes and
        // compare the rest against the payload without a bound of its own.
        ASSERT_EQ(packet.size(), c.size) << c.name;
        EXPECT_EQ(Bytes(packet.begin(), packet.begin() + 4), c.head) << c.name;
        EXPECT_TRUE(std::equal(packet.begin() + 4, packet.end(), payload.begin())) << c.name;
    }
}

// Block 0 is a real answer, to the request, so a datagram that is no acknowledgement has to give
// nullopt rather than 0.
TEST(TftpPackets, OnlyAnAcknowledgementGivesABlockNumber) {
    struct Case {
        const char* name;
        Bytes datagram;
        std::optional<uint16_t> block;
    };
    const Case cases[] = {
        {"acknowledgement", {0, 4, 0, 5}, 5},
        {"of the request", {0, 4, 0, 0}, 0},
        {"high block", {0, 4, 0xAB, 0xCD}, 0xABCD},
        {"padded", {0, 4, 0, 1, 0, 0}, 1},
        {"too short", {0, 4, 0}, std::nullopt},
        {"empty", {}, std::nullopt},
        {"data", {0, 3, 0, 1}, std::nullopt},
        {"error", {0, 5, 0, 1, 'x', 0}, std::nullopt},
        {"opcode high byte", {1, 4, 0, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AckedBlock(c.datagram), c.block) << c.name;
    }
}

TEST(TftpPackets, BlockNumbersWrapAfter65535) {
    EXPECT_EQ(NextBlock(0), 1);
    // 511 is 0x01FF, so this step carries into the high byte.
    EXPECT_EQ(NextBlock(511), 512);
    EXPECT_EQ(NextBlock(0xFFFF), 0);
}

}  // namespace
}  // namespace pv::tftp
