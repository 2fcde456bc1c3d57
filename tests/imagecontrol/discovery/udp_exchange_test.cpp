// Exchanges of port 62976 against the kit camera on loopback: what the
// camera sees of each request, the pairing rules with faulty replies, the
// tries and waits, the extended information and the configuration pages.
// Waits are shortened; the plans' own values are checked by the layout test.
#include <gtest/gtest.h>

#include <chrono>

#include "discovery_camera.h"
#include "fd_count.h"
#include "imagecontrol/discovery/config_pages.h"
#include "imagecontrol/discovery/extended_info.h"
#include "imagecontrol/discovery/udp_exchange.h"
#include "imagecontrol/discovery/udp_requests.h"

namespace pv::discovery::test {
namespace {

using namespace std::chrono_literals;
using testkit::DiscoveryCamera;
using testkit::KitFault;

constexpr Milliseconds kShort{400};

class UdpExchangeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken before the camera exists, so that TearDown compares with a state that holds none
        // of the camera's descriptors.
        fdsBefore_ = testkit::OpenDescriptorCount();
        testkit::DiscoveryCameraConfig config;
        config.address = {127, 0, 0, 1};
        // Gives a varied table: byte 0 is 5, byte 1 is 18, and byte 20 wraps to 9 (265 modulo
        // 256). Values repeat only after 256 steps, so a byte taken from the wrong place changes
        // the password answer's input.
        for (std::size_t i = 0; i < config.challenge.size(); ++i) {
            config.challenge[i] = static_cast<uint8_t>(i * 13 + 5);
        }
        // The two bytes differ, so a status read in the wrong byte order would come out as 0x0302
        // and fail the first test.
        config.downloadStatus = 0x0203;
        camera_ = std::make_unique<DiscoveryCamera>(config);
    }
    void TearDown() override {
        // The camera has to go before the count; its own descriptors would otherwise be taken for
        // a leak.
        camera_.reset();
        EXPECT_EQ(testkit::OpenDescriptorCount(), fdsBefore_) << "a descriptor was leaked";
    }

    // Asks the running camera for its port on each call, so it may be used only between SetUp and
    // TearDown.
    ExchangeTarget target() const { return {"127.0.0.1", camera_->port(), false}; }
    // Replaces the wait alone. Tries, pairing rule, reply size and the pause after silence stay
    // those of the plan, so the request counts below follow from the real plans.
    static ExchangePlan Shortened(ExchangePlan plan) {
        plan.wait = kShort;
        return plan;
    }
    ExchangeResult Run(const ExchangePlan& plan, const Bytes& request) {
        return RunExchange(target(), Shortened(plan), request);
    }
    // Counts the requests that reached the camera, including those it left unanswered because of a
    // fault. Tests that run several exchanges compare it with an earlier value.
    std::size_t Seen() const { return camera_->Requests().size(); }

    // Read from a default configuration, whose MAC SetUp leaves unchanged, so the requests name
    // the camera that is running.
    const MacAddress mac = testkit::DiscoveryCameraConfig{}.mac;
    const Ipv4 ip = {127, 0, 0, 1};
    // NextSequence adds one and returns the new value, so the first request of a test carries 1.
    std::atomic<uint16_t> sequence{0};
    std::unique_ptr<DiscoveryCamera> camera_;

private:
    size_t fdsBefore_ = 0;
};

TEST_F(UdpExchangeTest, TheCameraSeesEachRequestAsSent) {
    const Bytes reset = AddressedRequest(Opcode::Reset, NextSequence(sequence), mac, ip);
    EXPECT_TRUE(Run(plans::kReset, reset).answered());
    EXPECT_EQ(camera_->resets(), 1);
    ASSERT_EQ(Seen(), 1u);
    EXPECT_EQ(camera_->Requests()[0].bytes, reset);

    // Factory reset goes out under the reset plan; only the opcode tells the two apart.
    EXPECT_TRUE(
        Run(plans::kReset, AddressedRequest(Opcode::FactoryReset, NextSequence(sequence), mac, ip))
            .answered());
    EXPECT_EQ(camera_->factoryResets(), 1);

    // Seven different values, so swapped words show. 2024 is 0x07E8 and needs both bytes of its
    // word.
    const SevenWords clock = {1, 2, 3, 4, 5, 6, 2024};
    EXPECT_TRUE(Run(plans::kSetClockOrImageSettings,
                    SevenWordsRequest(Opcode::SetClock, NextSequence(sequence), mac, ip, clock))
                    .answered());
    // The camera's own value is compared before the read-back, because a writer and a reader with
    // the same mistake would agree with each other.
    EXPECT_EQ(camera_->clock(), clock);
    const ExchangeResult readClock =
        Run(plans::kClockOrImageSettings,
            AddressedRequest(Opcode::ReadClock, NextSequence(sequence), mac, ip));
    ASSERT_TRUE(readClock.answered());
    EXPECT_EQ(ReadSevenWords(readClock.reply), clock);

    const SevenWords image = {2, 1, 30, 128, 64, 0, 60};
    EXPECT_TRUE(
        Run(plans::kSetClockOrImageSettings,
            SevenWordsRequest(Opcode::SetImageSettings, NextSequence(sequence), mac, ip, image))
            .answered());
    const ExchangeResult readImage =
        Run(plans::kClockOrImageSettings,
            AddressedRequest(Opcode::ReadImageSettings, NextSequence(sequence), mac, ip));
    EXPECT_EQ(ReadSevenWords(readImage.reply), image);

    const ExchangeResult download =
        Run(plans::kDownloadMode,
            AddressedRequest(Opcode::DownloadMode, NextSequence(sequence), mac, ip));
    ASSERT_TRUE(download.answered());
    // The exchange counts as answered although the status is not zero: this plan leaves the status
    // to the caller.
    EXPECT_EQ(DecodeHeader(download.reply)->status, 0x0203) << "the status word is the answer";
}

TEST_F(UdpExchangeTest, ChallengeAndScrambledPasswordAsTheCameraChecksThem) {
    const ExchangeResult challenge =
        Run(plans::kChallengeUnicast,
            AddressedRequest(Opcode::Challenge, NextSequence(sequence), mac, ip, kStatusUnicast));
    ASSERT_TRUE(challenge.answered());
    // A challenge carries the same status as a refused password, so the status alone cannot tell
    // the two replies apart.
    EXPECT_EQ(DecodeHeader(challenge.reply)->status, kStatusChallengeOrRefused);
    const ChallengeTable table = ReadChallengeTable(challenge.reply);

    struct Case {
        const char* user;
        const char* password;
        uint16_t status;
    };
    // One right pair, then a password wrong in one letter's case, one too long and a wrong user.
    // Packing keeps eight password bytes, so the long one becomes "secret-b" and still differs
    // from "secret".
    const Case cases[] = {
        {"admin", "secret", kStatusDone},
        {"admin", "Secret", kStatusChallengeOrRefused},
        {"admin", "secret-but-longer", kStatusChallengeOrRefused},
        {"guest", "secret", kStatusChallengeOrRefused},
    };
    for (const Case& c : cases) {
        const Credentials scrambled =
            ScrambleCredentials(PackCredentials(c.user, c.password), table);
        const ExchangeResult check =
            Run(plans::kPasswordUnicast,
                PasswordCheckRequest(NextSequence(sequence), mac, ip, kStatusUnicast, scrambled));
        // A refusal is an answered exchange too; only the status below separates it from
        // acceptance.
        ASSERT_TRUE(check.answered()) << c.password;
        EXPECT_EQ(DecodeHeader(check.reply)->status, c.status) << c.user << " " << c.password;
    }
}

TEST_F(UdpExchangeTest, WhereTheFirstDatagramDecidesAMismatchEndsTheExchange) {
    struct Case {
        KitFault fault;
        bool followWithGood;
    };
    // With the first two faults a good reply follows the bad one. The exchange must end without
    // using it, which shows that the first datagram alone decided.
    for (const Case c : {Case{KitFault::WrongSequence, true}, Case{KitFault::WrongMac, true},
                         Case{KitFault::Reorder, false}}) {
        const std::size_t before = Seen();
        camera_->InjectFault(c.fault, 1, c.followWithGood);
        const ExchangeResult r =
            Run(plans::kReset, AddressedRequest(Opcode::Reset, NextSequence(sequence), mac, ip));
        EXPECT_EQ(r.outcome, ExchangeOutcome::Declined) << static_cast<int>(c.fault);
        // The reset plan allows two tries, so a single request proves that a mismatch is not
        // handled like silence.
        EXPECT_EQ(Seen(), before + 1) << "no further try";
    }
    // Set address tests the status as well: 5 is not "done".
    camera_->InjectFault(KitFault::BadStatus);
    EXPECT_EQ(Run(plans::kSetAddress, SetAddressRequest(NextSequence(sequence), mac, {127, 0, 0, 1},
                                                        {255, 0, 0, 0}, {}))
                  .outcome,
              ExchangeOutcome::Declined);
}

TEST_F(UdpExchangeTest, SilenceAndOversizeStartTheNextTry) {
    // The first request is lost and the second answered, which uses both tries of the reset plan.
    camera_->InjectFault(KitFault::Drop);
    ExchangeResult r =
        Run(plans::kReset, AddressedRequest(Opcode::Reset, NextSequence(sequence), mac, ip));
    EXPECT_TRUE(r.answered());
    EXPECT_EQ(Seen(), 2u);

    camera_->InjectFault(KitFault::Oversize);
    r = Run(plans::kReset, AddressedRequest(Opcode::Reset, NextSequence(sequence), mac, ip));
    EXPECT_TRUE(r.answered()) << "a datagram too long for the reply is a failed receive";
    EXPECT_EQ(Seen(), 4u);

    // More drops than needed are queued: download mode has three tries, so the count goes from 4
    // to 7 and two faults stay unused.
    camera_->InjectFault(KitFault::Drop, 5);
    r = Run(plans::kDownloadMode,
            AddressedRequest(Opcode::DownloadMode, NextSequence(sequence), mac, ip));
    EXPECT_EQ(r.outcome, ExchangeOutcome::NoReply);
    EXPECT_EQ(ExchangeErrorCode(r.outcome), 15);
    EXPECT_EQ(Seen(), 7u) << "three tries";
}

TEST_F(UdpExchangeTest, SkippingExchangesWaitOnPastMismatches) {
    // The probe: a reply with another sequence, one too long, and one with
    // the wrong status are passed over within the same try.
    for (const KitFault fault :
         {KitFault::WrongSequence, KitFault::Oversize, KitFault::BadStatus, KitFault::Reorder}) {
        const std::size_t before = Seen();
        // The good reply comes right after the faulty one, so the exchange can succeed only by
        // staying in the same wait.
        camera_->InjectFault(fault, 1, true);
        const ExchangeResult r = Run(plans::kProbe, ProbeRequest(NextSequence(sequence)));
        ASSERT_TRUE(r.answered()) << static_cast<int>(fault);
        EXPECT_EQ(r.reply.size(), kRecordReplySize);
        EXPECT_EQ(DecodeHeader(r.reply)->status, kStatusRecordFollows);
        EXPECT_EQ(Seen(), before + 1) << "answered within the first try";
    }
    // Only mismatches: each try waits in vain and the probe gives up.
    camera_->InjectFault(KitFault::WrongSequence, 3);
    EXPECT_EQ(Run(plans::kProbe, ProbeRequest(NextSequence(sequence))).outcome,
              ExchangeOutcome::NoReply);
}

TEST_F(UdpExchangeTest, ProbeRequestSeenByTheCamera) {
    ASSERT_TRUE(Run(plans::kProbe, ProbeRequest(NextSequence(sequence))).answered());
    // The newest request is the last one recorded. Bytes 16 and 17 are the status word, the end of
    // the 18-byte header.
    const Bytes seen = camera_->Requests().back().bytes;
    EXPECT_EQ(seen.size(), 18u);
    EXPECT_EQ(seen[16], 0x77);
    EXPECT_EQ(seen[17], 0x77);
}

TEST_F(UdpExchangeTest, SocketFailuresHaveTheirErrorNumbers) {
    // Names under "invalid" are reserved and do not resolve, so this fails before anything is sent
    // and the camera takes no part.
    const ExchangeResult noSocket =
        RunExchange({"camera.invalid", 62976, false}, Shortened(plans::kReset),
                    AddressedRequest(Opcode::Reset, 1, mac, ip));
    EXPECT_EQ(noSocket.outcome, ExchangeOutcome::NoSocket);
    EXPECT_EQ(ExchangeErrorCode(noSocket.outcome), 12);
    // These outcomes are not provoked here; only their mapping to numbers is checked.
    EXPECT_EQ(ExchangeErrorCode(ExchangeOutcome::NoBroadcast), 13);
    EXPECT_EQ(ExchangeErrorCode(ExchangeOutcome::SendFailed), 14);
    EXPECT_EQ(ExchangeErrorCode(ExchangeOutcome::Answered), 0);
}

TEST_F(UdpExchangeTest, ExtendedInformation) {
    // QueryExtendedInfo runs its exchange itself, so the plan is shortened here instead of in Run.
    ExtendedInfoQuery query{target(), mac, ip, Shortened(plans::kExtendedInfo)};
    ExtendedInfoAnswer answer = QueryExtendedInfo(sequence, query);
    ASSERT_TRUE(answer.info);
    EXPECT_FALSE(answer.errorCode);
    EXPECT_EQ(ExtendedText(*answer.info, 0), "first");
    EXPECT_EQ(ExtendedText(*answer.info, 1), "second");
    EXPECT_EQ(ExtendedText(*answer.info, 2), "");
    EXPECT_EQ(ExtendedWebPort(*answer.info), 8080);
    EXPECT_EQ(ExtendedFamily(*answer.info), 4);

    camera_->InjectFault(KitFault::BadStatus, 1, true);
    answer = QueryExtendedInfo(sequence, query);
    EXPECT_TRUE(answer.info);
    // Information and an error code can come together: -1 does not mean that the answer is
    // missing.
    EXPECT_EQ(answer.errorCode, -1) << "a matching reply with a nonzero status was passed over";

    // Covers all three tries of the plan. Replies with a wrong MAC are skipped, so the query ends
    // like silence, with 15.
    camera_->InjectFault(KitFault::WrongMac, 3);
    answer = QueryExtendedInfo(sequence, query);
    EXPECT_FALSE(answer.info);
    EXPECT_EQ(answer.errorCode, 15);
}

TEST(ExtendedInfoReader, DeviceTypeThreeIsFamilyFive) {
    ExtendedInfo info{};
    info[20] = 3;
    info[19] = 9;
    // The two text fields, bytes 149 to 212 and 213 to 276, lie side by side and are filled
    // without a terminating zero. A reader that looked only for a zero would run from the first
    // into the second.
    std::fill(info.begin() + 149, info.begin() + 213, 'a');
    std::fill(info.begin() + 213, info.begin() + 277, 'b');
    EXPECT_EQ(ExtendedFamily(info), 5);
    EXPECT_EQ(ExtendedDeviceType(info), 3);
    EXPECT_EQ(ExtendedSecondVariant(info), 9);
    EXPECT_EQ(ExtendedText(info, 0), std::string(64, 'a')) << "cut at 64 characters";
    EXPECT_EQ(ExtendedText(info, 1), std::string(64, 'b'));
}

class ConfigPagesTest : public UdpExchangeTest {
protected:
    PageTarget pages() const { return {target(), mac, ip}; }
    // Here 3 counts rounds, each starting again at page 0.
    PageReadPlan readPlan{3, kShort};
    // Here 3 counts the tries of a single page; the pages before it are not sent again.
    PageWritePlan writePlan{3, kShort};
};

TEST_F(ConfigPagesTest, ReadGivesTheFirst4786BytesOfTheEightPages) {
    const std::optional<Bytes> block = ReadConfigPages(pages(), readPlan);
    ASSERT_TRUE(block);
    const Bytes all = camera_->configBlock();
    // The block of 4786 bytes ends 690 bytes into page 4 (4 x 1024 = 4096), yet all eight pages
    // are requested.
    EXPECT_EQ(*block, Bytes(all.begin(), all.begin() + kConfigBlockSize));
    ASSERT_EQ(Seen(), 8u);
    for (uint16_t page = 0; page < 8; ++page) {
        // Page requests carry the page number in the sequence field.
        EXPECT_EQ(DecodeHeader(camera_->Requests()[page].bytes)->sequence, page);
    }
}

TEST_F(ConfigPagesTest, AFailedPageRestartsTheReadFromPageZero) {
    // The last argument is the page to spoil. Pages 0 to 3 make four requests, then a full round
    // of eight follows.
    camera_->InjectFault(KitFault::BadCheck, 1, false, 3);
    ASSERT_TRUE(ReadConfigPages(pages(), readPlan));
    EXPECT_EQ(Seen(), 4u + 8u);
    EXPECT_EQ(DecodeHeader(camera_->Requests()[4].bytes)->sequence, 0);

    for (const KitFault fault : {KitFault::WrongSequence, KitFault::WrongMac, KitFault::Drop}) {
        const std::size_t before = Seen();
        // Failing at page 5 costs six requests before the new round. A dropped reply is treated
        // the same way: the silent page is not asked for again by itself.
        camera_->InjectFault(fault, 1, false, 5);
        ASSERT_TRUE(ReadConfigPages(pages(), readPlan)) << static_cast<int>(fault);
        EXPECT_EQ(Seen(), before + 6 + 8) << static_cast<int>(fault);
    }
}

TEST_F(ConfigPagesTest, ThreeFailedRoundsEndTheRead) {
    // Each round gets as far as page 7 before it fails, hence 3 x 8 = 24 requests and no partial
    // block.
    camera_->InjectFault(KitFault::BadCheck, 3, false, 7);
    EXPECT_FALSE(ReadConfigPages(pages(), readPlan));
    EXPECT_EQ(Seen(), 24u);
}

TEST_F(ConfigPagesTest, WriteSendsEveryPageWithItsCheckAndThePageSevenMode) {
    Bytes block(kConfigBlockSize);
    for (std::size_t i = 0; i < block.size(); ++i) {
        // 251 does not divide the page size, so pages start differently: page 1 begins with 20
        // (1024 modulo 251). Swapped pages would show.
        block[i] = static_cast<uint8_t>(i % 251);
    }
    const PageWriteResult result = WriteConfigPages(pages(), block, 2, 0x44, writePlan);
    EXPECT_EQ(result.outcome, ExchangeOutcome::Answered);
    for (const bool accepted : result.accepted) {
        EXPECT_TRUE(accepted);
    }
    Bytes expected = block;
    // The block fills pages 0 to 3 and part of page 4; the writer pads the rest up to 8192 bytes
    // with zeros.
    expected.resize(8 * kPageSize, 0);
    EXPECT_EQ(camera_->configBlock(), expected) << "the camera checked and kept every page";
    EXPECT_EQ(camera_->lastWriteMode(), (std::pair<uint8_t, uint8_t>{2, 0x44}));
    EXPECT_EQ(Seen(), 8u);
}

TEST_F(ConfigPagesTest, APageRefusedThreeTimesIsPassedOver) {
    camera_->InjectFault(KitFault::BadStatus, 3, false, 2);
    const PageWriteResult result =
        WriteConfigPages(pages(), Bytes(kConfigBlockSize, 1), 1, 0, writePlan);
    // The outcome is Answered even though a page was refused, so a caller has to look at the
    // accepted flags as well.
    EXPECT_EQ(result.outcome, ExchangeOutcome::Answered);
    for (std::size_t page = 0; page < 8; ++page) {
        EXPECT_EQ(result.accepted[page], page != 2) << page;
    }
    EXPECT_EQ(Seen(), 10u) << "page 2 three times, every other page once";
    EXPECT_EQ(DecodeHeader(camera_->Requests().back().bytes)->sequence, 7);
}

TEST_F(ConfigPagesTest, AReplyWithAnotherSequenceOrMacEndsTheWrite) {
    camera_->InjectFault(KitFault::WrongMac, 1, false, 1);
    const PageWriteResult result =
        WriteConfigPages(pages(), Bytes(kConfigBlockSize, 1), 0, 0, writePlan);
    // Unlike a bad status, a wrong MAC ends the whole write: page 1 is not repeated and pages 2 to
    // 7 are not sent. The flag of page 0 keeps its value.
    EXPECT_EQ(result.outcome, ExchangeOutcome::Declined);
    EXPECT_TRUE(result.accepted[0]);
    EXPECT_EQ(Seen(), 2u);
}

TEST_F(ConfigPagesTest, ASilentPageIsTriedAgainOnTheSameSocket) {
    // Two lost tries of page 4 plus one good try of each of the eight pages make ten requests.
    camera_->InjectFault(KitFault::Drop, 2, false, 4);
    const PageWriteResult result =
        WriteConfigPages(pages(), Bytes(kConfigBlockSize, 1), 0, 0, writePlan);
    EXPECT_TRUE(result.accepted[4]);
    EXPECT_EQ(Seen(), 10u);
    const auto requests = camera_->Requests();
    EXPECT_EQ(requests.front().from.sin_port, requests.back().from.sin_port)
        << "one socket for all pages and all tries";
}

}  // namespace
}  // namespace pv::discovery::test
