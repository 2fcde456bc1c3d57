// Firmware files written by TFTP to the kit's receiver on loopback: the
// received file must equal the sent one byte for byte whatever happens to
// the acknowledgements on the way, and no failure may end as "written".
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <utility>
#include <vector>

#include "firmware_upload_page.h"
#include "pv/tftp/tftp_write.h"
#include "temp_folder.h"
#include "tftp_receiver.h"
#include "udp_peer.h"

namespace pv::tftp {
namespace {

using namespace std::chrono_literals;
using testkit::TftpFault;
using testkit::TftpReceiver;

// Waits short enough that a lost acknowledgement costs little, long enough
// that a loopback answer always comes in time.
constexpr TftpWaits kTestWaits{100ms, 2s, 3, 3};

std::vector<uint8_t> FirmwareBytes(std::size_t size) {
    const std::string image = testkit::KitFirmwareImage(size);
    return std::vector<uint8_t>(image.begin(), image.end());
}

class TftpWriteTest : public ::testing::Test {
protected:
    std::filesystem::path Firmware(const std::vector<uint8_t>& bytes) {
        const std::filesystem::path path = folder / "firmware.bin";
        folder.write("firmware.bin", std::string(bytes.begin(), bytes.end()));
        return path;
    }
    TftpOutcome Write(const TftpReceiver& receiver, const std::filesystem::path& file,
                      const TftpWaits& waits = kTestWaits) {
        return WriteFile({"127.0.0.1", receiver.port()}, file, waits);
    }
    static std::vector<std::size_t> DataSizes(const TftpReceiver& receiver) {
        std::vector<std::size_t> sizes;
        for (const auto& d : receiver.Datagrams()) {
            if (d.opcode == 3) {
                sizes.push_back(d.size);
            }
        }
        return sizes;
    }

    testkit::TempFolder folder;
};

TEST_F(TftpWriteTest, BlocksAsTheCameraExpectsThem) {
    struct Case {
        std::size_t size;
        std::vector<std::size_t> dataPackets;  // bytes of each data packet
    };
    const Case cases[] = {
        {1000, {516, 492}}, {1024, {516, 516, 4}}, {1536, {516, 516, 516, 4}}, {0, {4}}, {1, {5}},
    };
    for (const Case& c : cases) {
        TftpReceiver receiver;
        const std::vector<uint8_t> sent = FirmwareBytes(c.size);
        EXPECT_EQ(Write(receiver, Firmware(sent)), TftpOutcome::Written) << c.size;
        EXPECT_TRUE(receiver.complete()) << c.size;
        EXPECT_EQ(receiver.file(), sent) << c.size;
        EXPECT_EQ(DataSizes(receiver), c.dataPackets) << c.size;
        ASSERT_FALSE(receiver.Datagrams().empty());
        EXPECT_EQ(receiver.Datagrams().front().size, 9u) << "the write request";
        EXPECT_EQ(receiver.refusedRequests(), 0) << "the request is the camera's form";
    }
}

TEST_F(TftpWriteTest, EveryByteArrivesWhateverHappensToTheAcknowledgements) {
    struct Case {
        const char* name;
        std::size_t size;
        std::vector<std::pair<TftpFault, uint16_t>> faults;
    };
    const Case cases[] = {
        {"duplicated acknowledgement", 5000, {{TftpFault::DuplicateAck, 2}}},
        {"duplicated acknowledgement of the request", 2000, {{TftpFault::DuplicateAck, 0}}},
        {"lost acknowledgement", 5000, {{TftpFault::LoseAck, 3}}},
        {"lost acknowledgement of the request", 2000, {{TftpFault::LoseAck, 0}}},
        {"lost acknowledgement of the last block", 1024, {{TftpFault::LoseAck, 3}}},
        {"late acknowledgement", 5000, {{TftpFault::LateAck, 1}}},
        {"acknowledgement from another address", 5000, {{TftpFault::ForeignAck, 2}}},
        {"lost data packet", 5000, {{TftpFault::LoseData, 4}}},
        {"several at once",
         4096,
         {{TftpFault::DuplicateAck, 1},
          {TftpFault::LateAck, 3},
          {TftpFault::ForeignAck, 5},
          {TftpFault::DuplicateAck, 6}}},
    };
    for (const Case& c : cases) {
        TftpReceiver receiver;
        for (const auto& [fault, block] : c.faults) {
            receiver.InjectFault(fault, block);
        }
        const std::vector<uint8_t> sent = FirmwareBytes(c.size);
        EXPECT_EQ(Write(receiver, Firmware(sent)), TftpOutcome::Written) << c.name;
        EXPECT_TRUE(receiver.complete()) << c.name;
        EXPECT_TRUE(receiver.file() == sent) << c.name << ": " << receiver.file().size() << " of "
                                             << sent.size() << " bytes arrived";
    }
}

TEST_F(TftpWriteTest, OneMegabyteWithADuplicatedAndALostAcknowledgement) {
    TftpReceiver receiver;
    receiver.InjectFault(TftpFault::DuplicateAck, 700);
    receiver.InjectFault(TftpFault::LoseAck, 1500);
    const std::vector<uint8_t> sent = FirmwareBytes(1024 * 1024);
    EXPECT_EQ(Write(receiver, Firmware(sent)), TftpOutcome::Written);
    EXPECT_TRUE(receiver.complete());
    EXPECT_TRUE(receiver.file() == sent) << receiver.file().size() << " bytes arrived";
    EXPECT_EQ(DataSizes(receiver).back(), 4u) << "a multiple of 512 ends with an empty block";
}

TEST_F(TftpWriteTest, AFileThatCannotBeReadIsNeverWritten) {
    TftpReceiver receiver;
    EXPECT_EQ(Write(receiver, folder / "missing.bin"), TftpOutcome::FileUnreadable);
    EXPECT_TRUE(receiver.Datagrams().empty()) << "nothing is sent for a missing file";

    // A folder opens but every read fails: that must not end the file.
    std::filesystem::create_directory(folder / "folder.bin");
    EXPECT_EQ(Write(receiver, folder / "folder.bin"), TftpOutcome::FileUnreadable);
    EXPECT_FALSE(receiver.complete());
    EXPECT_TRUE(DataSizes(receiver).empty());
    EXPECT_EQ(TftpErrorCode(TftpOutcome::FileUnreadable), 1);
}

TEST_F(TftpWriteTest, SilenceEndsAfterTheTriesWithNoReply) {
    testkit::UdpPeer silent;
    const auto file = Firmware(FirmwareBytes(100));
    const TftpWaits quick{0ms, 300ms, 3, 3};
    EXPECT_EQ(WriteFile({testkit::UdpPeer::kHost, silent.port()}, file, quick),
              TftpOutcome::NoReply);
    for (int i = 0; i < 3; ++i) {
        const auto request = silent.receive(5s);
        ASSERT_TRUE(request) << "try " << i;
        EXPECT_EQ(request->bytes, std::string("\0\2\0octet\0", 9));
    }
    EXPECT_EQ(TftpErrorCode(TftpOutcome::NoReply), 15);
}

// A peer scripted by the test: it answers each datagram the client sends
// with the reply the script gives for it (none: stay silent).
class ScriptedPeer {
public:
    using Script = std::function<std::optional<std::string>(const std::string& datagram)>;

    std::future<TftpOutcome> Start(const std::filesystem::path& file, const TftpWaits& waits) {
        return std::async(std::launch::async, [this, file, waits] {
            return WriteFile({testkit::UdpPeer::kHost, peer.port()}, file, waits);
        });
    }
    // Answers until `count` datagrams came or none comes for a while.
    std::vector<std::string> Serve(std::size_t count, const Script& script) {
        std::vector<std::string> seen;
        while (seen.size() < count) {
            const auto d = peer.receive(10s);
            if (!d) {
                break;
            }
            seen.push_back(d->bytes);
            if (const auto reply = script(d->bytes)) {
                peer.sendTo(d->from, *reply);
            }
        }
        return seen;
    }

    testkit::UdpPeer peer;
};

std::string Ack(uint16_t block) {
    return {'\0', '\4', static_cast<char>(block >> 8), static_cast<char>(block & 0xFF)};
}
const std::string kErrorPacket("\0\5\0\4no\0", 7);

TEST_F(TftpWriteTest, RepliesThatAreNoAcknowledgementEndInFailure) {
    const auto file = Firmware(FirmwareBytes(1500));
    const TftpWaits waits{0ms, 3s, 3, 3};
    {
        // The request refused every time: three tries, then failure.
        ScriptedPeer s;
        auto outcome = s.Start(file, waits);
        const auto seen = s.Serve(3, [](const std::string&) { return kErrorPacket; });
        EXPECT_EQ(seen.size(), 3u);
        EXPECT_EQ(outcome.get(), TftpOutcome::Refused);
    }
    {
        // A reply too long for the client counts as a try too.
        ScriptedPeer s;
        auto outcome = s.Start(file, waits);
        const auto seen = s.Serve(3, [](const std::string&) { return std::string(600, 'x'); });
        EXPECT_EQ(seen.size(), 3u);
        EXPECT_EQ(outcome.get(), TftpOutcome::Refused);
    }
    {
        // An error in the middle of the file ends the transfer at once.
        ScriptedPeer s;
        auto outcome = s.Start(file, waits);
        const auto seen = s.Serve(3, [](const std::string& d) -> std::optional<std::string> {
            if (d[1] == 2) {
                return Ack(0);
            }
            return d[3] == 1 ? Ack(1) : kErrorPacket;
        });
        EXPECT_EQ(seen.size(), 3u);
        EXPECT_EQ(outcome.get(), TftpOutcome::Refused);
    }
}

TEST_F(TftpWriteTest, AcknowledgementsOfOtherBlocksNeverMoveTheTransferOn) {
    // A peer that acknowledges every block with the number of the one after
    // it: a client that took any acknowledgement would skip blocks.
    const auto file = Firmware(FirmwareBytes(1500));
    ScriptedPeer s;
    auto outcome = s.Start(file, TftpWaits{0ms, 400ms, 3, 3});
    const auto seen = s.Serve(4, [](const std::string& d) -> std::optional<std::string> {
        if (d[1] == 2) {
            return Ack(0);
        }
        const auto block =
            static_cast<uint16_t>((static_cast<uint8_t>(d[2]) << 8) | static_cast<uint8_t>(d[3]));
        return Ack(static_cast<uint16_t>(block + 1));
    });
    EXPECT_EQ(outcome.get(), TftpOutcome::TimedOut);
    ASSERT_EQ(seen.size(), 4u);
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].substr(0, 4), std::string("\0\3\0\1", 4)) << "block 1 sent again";
    }
}

}  // namespace
}  // namespace pv::tftp

namespace pv::tftp {
namespace {

// The watch of a caller on another thread: the acknowledged bytes rise block
// by block to the file's size, and a stop request ends a transfer whose
// camera went silent at once instead of after its long reply waits.
TEST(TftpWatchTest, AcknowledgedBytesRiseAndAStopEndsTheTransfer) {
    testkit::TempFolder folder;
    const std::string image = testkit::KitFirmwareImage(1300);
    folder.write("firmware.bin", image);
    const std::filesystem::path file = folder / "firmware.bin";
    const TftpWaits longWaits{0ms, 60s, 3, 3};
    {
        TftpReceiver receiver;
        std::vector<std::uint64_t> acked;
        TftpWatch watch;
        watch.acked = [&](std::uint64_t bytes) { acked.push_back(bytes); };
        EXPECT_EQ(WriteFile({"127.0.0.1", receiver.port()}, file, longWaits, watch),
                  TftpOutcome::Written);
        EXPECT_EQ(acked, (std::vector<std::uint64_t>{512, 1024, 1300}));
    }
    {
        TftpReceiver receiver;
        // Block 2 is lost on the way: the transfer would wait 3 x 60 s for it.
        receiver.InjectFault(TftpFault::LoseData, 2);
        std::stop_source stop;
        TftpWatch watch;
        watch.stop = stop.get_token();
        watch.acked = [&](std::uint64_t) { stop.request_stop(); };
        EXPECT_EQ(WriteFile({"127.0.0.1", receiver.port()}, file, longWaits, watch),
                  TftpOutcome::Stopped);
        EXPECT_EQ(TftpErrorCode(TftpOutcome::Stopped), 25);
        EXPECT_FALSE(receiver.complete());
    }
}

}  // namespace
}  // namespace pv::tftp
