// The datagrams of UDP port 62976 byte by byte against the layout tables:
// the header, every request the control sends, the reply readers, the
// sequence counter, the IPv4 texts, the page check and the scrambler.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

#include "hex.h"
#include "imagecontrol/discovery/credential_scramble.h"
#include "imagecontrol/discovery/udp_exchange.h"
#include "imagecontrol/discovery/udp_requests.h"

namespace pv::discovery::test {
namespace {

// Checks the datagram code without a socket. Requests are built by the library and compared with
// bytes written out by hand, replies written the same way go through the readers, and Judge is
// given one datagram at a time. The parameterised suite covers the requests; the other tests stand
// alone and keep their counters, tables and pages local. Expected values are spelled out or
// computed separately where possible, so that the library is not compared with itself.
const MacAddress kMac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
// Appears in the expected bytes as C0 A8 00 14. Those rows are literal text, so a change here or
// to the MAC must be made in them too.
const Ipv4 kTarget = {192, 168, 0, 20};

struct LayoutCase {
    // Also becomes part of the test's name, so it must be unique and consist of letters, digits
    // and underscores.
    const char* name;
    Bytes built;
    Bytes expected;
};

// The test library finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase. Without it, failures would print the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* out) {
    *out << c.name;
}

class RequestLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RequestLayout, MatchesTheTable) {
    // Compared as hex text so that a failure shows the differing bytes in readable form.
    EXPECT_EQ(ToHex(GetParam().built), ToHex(GetParam().expected));
}

std::vector<uint8_t> Page(uint8_t fill) {
    return std::vector<uint8_t>(kPageSize, fill);
}

// Builds the expected page write without calling PageCheckWord, so an error there cannot hide. For
// fill 0x01 the word is 0x0101; 512 of them sum to 131584, which is 512 modulo 65536. The check is
// 0x55AA - 0x0200 = 0x53AA, sent as AA 53.
Bytes PageWriteExpected(uint8_t page, const char* statusBytes, uint8_t fill) {
    // Check word: 0x55AA minus the sum of 512 words fill|fill<<8, modulo 65536.
    const uint32_t word = fill | (fill << 8);
    // The cast brings the difference back to 16 bits even if the subtraction goes below zero.
    const auto check = static_cast<uint16_t>(0x55AA - (word * 512) % 65536);
    Bytes out = Hex("FD FD 00");
    // The page number is the low byte of the sequence field; the high byte stays zero for pages 0
    // to 7.
    out.push_back(page);
    const Bytes rest = Hex(std::string("00 0C 00 11 22 33 44 55 C0 A8 00 14 ") + statusBytes);
    out.insert(out.end(), rest.begin(), rest.end());
    out.push_back(static_cast<uint8_t>(check & 0xFF));
    out.push_back(static_cast<uint8_t>(check >> 8));
    // 18 header bytes, 2 check bytes and 1024 page bytes make 1044. Only the bytes added by the
    // resize get the fill value.
    out.resize(1044, fill);
    return out;
}

// Sequence and opcode go out high byte first, while the status and the seven words go low byte
// first: sequence 0x0102 is 01 02, but the year 2024 (0x07E8) is E8 07. The page write rows show
// that only page 7 carries the mode. Page 0 with mode 2 keeps 00 00; on page 7, mode 1 gives 01 00
// without the second value, mode 2 gives 02 09 with it, and mode 3 gives 00 00.
INSTANTIATE_TEST_SUITE_P(
    EveryOpcode, RequestLayout,
    ::testing::Values(
        LayoutCase{"search", SearchRequest(0x0102),
                   Hex("FD FD 01 02 00 01 FF FF FF FF FF FF 00 00 00 00 00 00")},
        LayoutCase{"probe", ProbeRequest(7),
                   Hex("FD FD 00 07 00 01 FF FF FF FF FF FF 00 00 00 00 77 77")},
        LayoutCase{"set_address",
                   SetAddressRequest(0x1234, kMac, {10, 0, 0, 9}, {255, 255, 0, 0}, {10, 0, 0, 1}),
                   Hex("FD FD 12 34 00 03 00 11 22 33 44 55 0A 00 00 09 00 00"
                       " FF FF 00 00 0A 00 00 01")},
        LayoutCase{"set_address_without_gateway",
                   SetAddressRequest(1, kMac, {10, 0, 0, 9}, {255, 0, 0, 0}, {}),
                   Hex("FD FD 00 01 00 03 00 11 22 33 44 55 0A 00 00 09 00 00"
                       " FF 00 00 00 00 00 00 00")},
        LayoutCase{"reset", AddressedRequest(Opcode::Reset, 2, kMac, kTarget),
                   Hex("FD FD 00 02 00 04 00 11 22 33 44 55 C0 A8 00 14 00 00")},
        LayoutCase{"factory_reset", AddressedRequest(Opcode::FactoryReset, 3, kMac, kTarget),
                   Hex("FD FD 00 03 00 05 00 11 22 33 44 55 C0 A8 00 14 00 00")},
        LayoutCase{"download_mode", AddressedRequest(Opcode::DownloadMode, 4, kMac, kTarget),
                   Hex("FD FD 00 04 00 06 00 11 22 33 44 55 C0 A8 00 14 00 00")},
        LayoutCase{"read_page", ReadPageRequest(5, kMac, kTarget),
                   Hex("FD FD 00 05 00 0B 00 11 22 33 44 55 C0 A8 00 14 00 00")},
        LayoutCase{"write_page_0", WritePageRequest(0, kMac, kTarget, 2, 9, Page(0x01)),
                   PageWriteExpected(0, "00 00", 0x01)},
        LayoutCase{"write_page_7_mode_1", WritePageRequest(7, kMac, kTarget, 1, 9, Page(0x02)),
                   PageWriteExpected(7, "01 00", 0x02)},
        LayoutCase{"write_page_7_mode_2", WritePageRequest(7, kMac, kTarget, 2, 9, Page(0x03)),
                   PageWriteExpected(7, "02 09", 0x03)},
        LayoutCase{"write_page_7_other_mode", WritePageRequest(7, kMac, kTarget, 3, 9, Page(0)),
                   PageWriteExpected(7, "00 00", 0x00)},
        LayoutCase{"challenge_unicast",
                   AddressedRequest(Opcode::Challenge, 6, kMac, kTarget, kStatusUnicast),
                   Hex("FD FD 00 06 00 12 00 11 22 33 44 55 C0 A8 00 14 77 77")},
        LayoutCase{"challenge_plain", AddressedRequest(Opcode::Challenge, 6, kMac, kTarget),
                   Hex("FD FD 00 06 00 12 00 11 22 33 44 55 C0 A8 00 14 00 00")},
        LayoutCase{"password_check",
                   PasswordCheckRequest(0xABCD, kMac, kTarget, kStatusUnicast,
                                        {1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                         11, 12, 13, 14, 15, 16, 17, 18, 19, 20}),
                   Hex("FD FD AB CD 00 13 00 11 22 33 44 55 C0 A8 00 14 77 77"
                       " 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13 14")},
        LayoutCase{"password_check_broadcast", PasswordCheckRequest(1, kMac, {}, kStatusDone, {}),
                   HexPadded("FD FD 00 01 00 13 00 11 22 33 44 55 00 00 00 00 00 00", 38)},
        LayoutCase{
            "set_clock",
            SevenWordsRequest(Opcode::SetClock, 9, kMac, kTarget, {59, 30, 23, 3, 12, 31, 2024}),
            Hex("FD FD 00 09 00 1E 00 11 22 33 44 55 C0 A8 00 14 00 00"
                " 3B 00 1E 00 17 00 03 00 0C 00 1F 00 E8 07")},
        LayoutCase{"read_clock", AddressedRequest(Opcode::ReadClock, 10, kMac, kTarget),
                   Hex("FD FD 00 0A 00 1F 00 11 22 33 44 55 C0 A8 00 14 00 00")},
        LayoutCase{"set_image_settings",
                   SevenWordsRequest(Opcode::SetImageSettings, 11, kMac, kTarget,
                                     {2, 1, 30, 128, 64, 0x0102, 60}),
                   Hex("FD FD 00 0B 00 20 00 11 22 33 44 55 C0 A8 00 14 00 00"
                       " 02 00 01 00 1E 00 80 00 40 00 02 01 3C 00")},
        LayoutCase{"read_image_settings",
                   AddressedRequest(Opcode::ReadImageSettings, 12, kMac, kTarget),
                   Hex("FD FD 00 0C 00 21 00 11 22 33 44 55 C0 A8 00 14 00 00")},
        LayoutCase{"extended_info", AddressedRequest(Opcode::ExtendedInfo, 13, kMac, kTarget),
                   Hex("FD FD 00 0D FF FF 00 11 22 33 44 55 C0 A8 00 14 00 00")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DiscoveryHeader, RepliesReadTheStatusLittleEndianAndTheRestInWireOrder) {
    // A refused password: opcode 00 13 at 4-5, status 0x0100 as 00 01 at 16-17.
    const Bytes reply = Hex("FD FD 80 01 00 13 00 11 22 33 44 55 C0 A8 00 14 00 01");
    const std::optional<DiscoveryHeader> h = DecodeHeader(reply);
    ASSERT_TRUE(h);
    // The top bit is set, so a sequence widened through a signed type would not compare equal.
    EXPECT_EQ(h->sequence, 0x8001);
    EXPECT_EQ(h->opcode, Opcode::PasswordCheck);
    EXPECT_EQ(h->mac, kMac);
    EXPECT_EQ(h->address, kTarget);
    EXPECT_EQ(h->status, kStatusChallengeOrRefused);
    // This datagram does not begin with FD FD and is decoded all the same: the header reader does
    // not insist on the first two bytes.
    EXPECT_EQ(DecodeHeader(Hex("02 00 00 00 00 02 00 00 00 00 00 00 00 00 00 00 02 00"))->status,
              kStatusRecordFollows);
    // 17 bytes, one less than a header, give no result at all instead of a partly filled one.
    EXPECT_FALSE(DecodeHeader(Hex("FD FD 00 01 00 01 FF FF FF FF FF FF 00 00 00 00 02")));
}

TEST(DiscoveryHeader, ReplyReadersTakeWhatArrived) {
    Bytes clock =
        Hex("FD FD 00 01 00 1F 00 11 22 33 44 55 C0 A8 00 14 00 00"
            " 3B 00 1E 00 17 00 03 00 0C 00 1F 00 E8 07");
    EXPECT_EQ(ReadSevenWords(clock), (SevenWords{59, 30, 23, 3, 12, 31, 2024}));
    // 18 header bytes and 2 x 2 word bytes. The words that did not arrive read as zero, with no
    // error reported, so a caller who cares must check the length.
    clock.resize(22);  // only two words came
    EXPECT_EQ(ReadSevenWords(clock), (SevenWords{59, 30, 0, 0, 0, 0, 0}));

    Bytes challenge = HexPadded("FD FD 00 01 00 12 00 11 22 33 44 55 C0 A8 00 14 00 01", 98);
    for (std::size_t i = 0; i < 80; ++i) {
        // Entry i holds i + 1, so none of the 80 values is zero and a zero read later can only
        // mean a missing byte.
        challenge[18 + i] = static_cast<uint8_t>(i + 1);
    }
    const ChallengeTable table = ReadChallengeTable(challenge);
    EXPECT_EQ(table[0], 1);
    EXPECT_EQ(table[79], 80);
    // Leaves two table bytes after the header: entry 1 is still 2, and entry 2 falls back to zero.
    challenge.resize(20);
    EXPECT_EQ(ReadChallengeTable(challenge)[1], 2);
    EXPECT_EQ(ReadChallengeTable(challenge)[2], 0);
}

TEST(UdpSequence, ConsecutiveRequestsCountOnAndWrapAfter65535) {
    std::atomic<uint16_t> counter{0};
    // The counter is raised first and the new value returned, so a counter at zero yields 1.
    EXPECT_EQ(NextSequence(counter), 1);
    EXPECT_EQ(NextSequence(counter), 2);
    counter = 65534;
    EXPECT_EQ(NextSequence(counter), 65535);
    // Zero is an ordinary sequence number after the wrap and is not left out.
    EXPECT_EQ(NextSequence(counter), 0);
    EXPECT_EQ(NextSequence(counter), 1);
    // The sequence field carries the new value in network byte order.
    counter = 0x01FF;
    // 0x01FF becomes 0x0200, a carry that changes both bytes and so exposes a swapped order.
    // Eleven characters of hex text are the first four bytes.
    EXPECT_EQ(ToHex(SearchRequest(NextSequence(counter))).substr(0, 11), "FD FD 02 00");
}

TEST(UdpSequence, ThreadsDrawingAtOnceNeverGetTheSameNumberAcrossTheWrap) {
    // Close enough to the top that the threads cross the wrap early: they draw 65001 to 65535,
    // then 0 to 31464.
    std::atomic<uint16_t> counter{65000};
    constexpr int kThreads = 8;
    constexpr int kEach = 4000;  // 32000 numbers: across the wrap, fewer than 65536
    std::vector<std::vector<uint16_t>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                // Each thread appends only to its own inner vector, and the outer one has its full
                // size before the threads start, so no lock is needed. The counter is all they
                // share.
                drawn[t].push_back(NextSequence(counter));
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    // The set drops duplicates, so a number drawn twice would leave it smaller than 32000.
    std::set<uint16_t> all;
    for (const auto& d : drawn) {
        all.insert(d.begin(), d.end());
    }
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
    EXPECT_TRUE(all.count(0));
    EXPECT_TRUE(all.count(65535));
    // 65000 + 32000 = 97000, which is 31464 modulo 65536. A lost increment would leave the counter
    // lower.
    EXPECT_EQ(counter.load(), static_cast<uint16_t>(65000 + kThreads * kEach));
}

struct ParseCase {
    const char* text;
    bool ok;
    // For texts that fail, this is all zero.
    Ipv4 address;
};

TEST(Ipv4Text, ParseAndFormat) {
    // The failing rows cover an octet above 255, too few and too many parts, an empty part, a
    // letter, a sign, and a number too large for 32 bits, which must fail and not wrap into range.
    // Leading zeros are plain decimal: 010 is 10, not octal 8.
    const ParseCase cases[] = {
        {"192.168.0.20", true, {192, 168, 0, 20}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"255.255.255.255", true, {255, 255, 255, 255}},
        {"", true, {0, 0, 0, 0}},
        {"10.1.1.256", false, {}},
        {"10.1.1", false, {}},
        {"10.1.1.1.1", false, {}},
        {"10..1.1", false, {}},
        {"10.1.1.x", false, {}},
        {"10.1.1.-1", false, {}},
        {"10.1.1.99999999999", false, {}},
        {"010.001.000.009", true, {10, 1, 0, 9}},
    };
    for (const ParseCase& c : cases) {
        const ParsedIPv4 parsed = ParseIPv4(c.text);
        EXPECT_EQ(parsed.ok, c.ok) << c.text;
        // Checked for failed texts too: the octets read before the error, such as 10.1.1 of
        // "10.1.1.x", must not remain in the result.
        EXPECT_EQ(parsed.address, c.address) << c.text;
    }
    EXPECT_EQ(FormatIPv4({192, 168, 0, 20}), "192.168.0.20");
    EXPECT_EQ(FormatIPv4({0, 0, 0, 0}), "0.0.0.0");
    // The MAC is written as decimal numbers with dots, not as the usual hex pairs.
    EXPECT_EQ(FormatMac({0, 17, 34, 51, 68, 255}), "0.17.34.51.68.255");
}

TEST(PageCheck, WordSumAndCheckWord) {
    // Words are read low byte first and an odd last byte counts as a low byte: 0x0201 + 0x0003 =
    // 0x0204.
    EXPECT_EQ(WordSum16(Hex("01 02 03")), 0x0204);
    EXPECT_EQ(WordSum16(Hex("")), 0);
    EXPECT_EQ(WordSum16(Hex("FF FF 02 00")), 0x0001);  // modulo 65536
    std::vector<uint8_t> page(kPageSize);
    for (std::size_t i = 0; i < page.size(); ++i) {
        page[i] = static_cast<uint8_t>(i * 31 + 7);
    }
    const uint16_t check = PageCheckWord(page);
    // This is the rule of the check word: page sum plus check is 0x55AA modulo 65536. The cast is
    // needed because the addition is done in int and can exceed 16 bits.
    EXPECT_EQ(static_cast<uint16_t>(WordSum16(page) + check), 0x55AA);

    // A page reply is laid out as an 18-byte header, the check word low byte first at 18 and 19,
    // and the page from byte 20.
    Bytes reply = EncodeHeader({3, Opcode::ReadPage, kMac, kTarget, 0}, kPageReplySize);
    std::copy(page.begin(), page.end(), reply.begin() + 20);
    reply[18] = static_cast<uint8_t>(check & 0xFF);
    reply[19] = static_cast<uint8_t>(check >> 8);
    EXPECT_TRUE(PageReplyPasses(reply));
    // Flips one bit of the page data, which changes the sum by 0x10 and must be noticed.
    reply[500] ^= 0x10;
    EXPECT_FALSE(PageReplyPasses(reply));
    // Flipping the bit again restores the reply, so its length is the only thing wrong in the last
    // check.
    reply[500] ^= 0x10;
    reply.pop_back();
    EXPECT_FALSE(PageReplyPasses(reply)) << "a short page never passes";
}

TEST(CredentialScramble, PacksUserAndPasswordIntoTwentyBytes) {
    // The user takes bytes 0 to 11 and the password bytes 12 to 19, each filled up with zeros.
    const Credentials packed = PackCredentials("admin", "pw");
    EXPECT_EQ(ToHex(Bytes(packed.begin(), packed.end())),
              ToHex(HexPadded("61 64 6D 69 6E 00 00 00 00 00 00 00 70 77", 20)));
    // Both texts are longer than their fields and are cut to 12 and 8 bytes. Neither keeps a
    // terminator, so the fields must be read by length.
    const Credentials cut = PackCredentials("a-very-long-user-name", "longpassword");
    EXPECT_EQ(std::string(cut.begin(), cut.begin() + 12), "a-very-long-");
    EXPECT_EQ(std::string(cut.begin() + 12, cut.end()), "longpass");
}

TEST(CredentialScramble, AZeroTableChangesNothing) {
    const Credentials c = PackCredentials("admin", "secret");
    EXPECT_EQ(ScrambleCredentials(c, ChallengeTable{}), c);
}

TEST(CredentialScramble, EachByteOfTheFirstHalfServesOneCredentialByteOnce) {
    const Credentials c = PackCredentials("admin", "secret");
    // The first half of the table is its bytes 0 to 39. Byte k acts on credential byte k modulo
    // 20, so table bytes 5 and 25 both serve credential byte 5.
    for (std::size_t k = 0; k < 40; ++k) {
        // A new table for each k leaves a single byte set, so any change in the output comes from
        // that byte.
        ChallengeTable table{};
        table[k] = 0xA0;  // a value whose low bits of both halves are clear
        const Credentials out = ScrambleCredentials(c, table);
        for (std::size_t i = 0; i < c.size(); ++i) {
            if (i == k % 20) {
                EXPECT_NE(out[i], c[i]) << "table byte " << k;
            } else {
                // The other nineteen bytes must stay as they were; a wrong index would show here
                // even if the intended byte changed too.
                EXPECT_EQ(out[i], c[i]) << "table byte " << k << " touched byte " << i;
            }
        }
    }
}

// The two four-bit halves of a byte are treated separately. With key 0xFF, credential 0x10 has an
// odd high half, which flips from 1 to E, and an even low half, which stays 0, giving 0xE0.
TEST(CredentialScramble, TheSecondHalfActsOnEachHalfByItsOwnLowestBit) {
    struct Case {
        uint8_t credential, key, expected;
    };
    // Round 0 of byte 0 uses table[40]; round 1 uses table[60].
    const Case cases[] = {
        {0x11, 0xFF, 0xEE},  // both halves have their lowest bit set: both flip
        {0x10, 0xFF, 0xE0},  // only the high half's
        {0x01, 0xFF, 0x0E},  // only the low half's
        {0x22, 0xFF, 0x22},  // neither
    };
    // Only one of the two key bytes is set in each run, so the round under test alone can alter
    // byte 0, and both rounds must follow the same rule.
    for (const std::size_t keyByte : {40, 60}) {
        for (const Case& c : cases) {
            Credentials in{};
            in[0] = c.credential;
            ChallengeTable table{};
            table[keyByte] = c.key;
            EXPECT_EQ(ScrambleCredentials(in, table)[0], c.expected)
                << "table byte " << keyByte << ", credential " << int(c.credential);
        }
    }
}

TEST(CredentialScramble, DifferentPasswordsGiveDifferentAnswers) {
    ChallengeTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<uint8_t>(i * 37 + 11);
    }
    // The passwords differ only in the case of the last letter, and that must be enough to change
    // the answer.
    EXPECT_NE(ScrambleCredentials(PackCredentials("admin", "secret"), table),
              ScrambleCredentials(PackCredentials("admin", "secreT"), table));
    // No chance enters the scrambling: the same credentials and table give the same answer each
    // time.
    EXPECT_EQ(ScrambleCredentials(PackCredentials("admin", "secret"), table),
              ScrambleCredentials(PackCredentials("admin", "secret"), table));
}

struct JudgeCase {
    const char* name;
    PairingRule rule;
    Bytes datagram;
    Verdict expected;
};

TEST(Pairing, JudgesByTheOpcodesRule) {
    // The datagrams below vary this request: the sequence ends in 03 instead of 02, or the MAC
    // ends in 56 instead of 55.
    const Bytes request = AddressedRequest(Opcode::Reset, 0x0102, kMac, kTarget);
    const Bytes same = Hex("FD FD 01 02 00 04 00 11 22 33 44 55 C0 A8 00 14 00 00");
    const Bytes otherSequence = Hex("FD FD 01 03 00 04 00 11 22 33 44 55 C0 A8 00 14 00 00");
    const Bytes otherMac = Hex("FD FD 01 02 00 04 00 11 22 33 44 56 C0 A8 00 14 00 00");
    // Differs from the request in both MAC and status, so one datagram shows that the probe
    // accepts it whatever the MAC, and that set address declines it for its status.
    const Bytes status2 = Hex("FD FD 01 02 00 04 00 11 22 33 44 56 C0 A8 00 14 02 00");
    // Six bytes, less than a header. Where the first datagram decides, this counts as a mismatch
    // and not as silence.
    const Bytes shortOne = Hex("FD FD 01 02 00 04");
    // Decline ends the exchange at once, while Skip drops the datagram and goes on waiting. The
    // same mismatch can lead to either, depending on the plan: another sequence is declined for a
    // reset but skipped for a probe.
    const JudgeCase cases[] = {
        {"first decides: match", plans::kReset.pairing, same, Verdict::Accept},
        {"first decides: sequence", plans::kReset.pairing, otherSequence, Verdict::Decline},
        {"first decides: MAC", plans::kReset.pairing, otherMac, Verdict::Decline},
        {"first decides: short", plans::kReset.pairing, shortOne, Verdict::Decline},
        {"set address: no MAC test", plans::kSetAddress.pairing, otherMac, Verdict::Accept},
        {"set address: status", plans::kSetAddress.pairing, status2, Verdict::Decline},
        {"probe: status 2, any MAC", plans::kProbe.pairing, status2, Verdict::Accept},
        {"probe: status 0 skipped", plans::kProbe.pairing, same, Verdict::Skip},
        {"probe: sequence skipped", plans::kProbe.pairing, otherSequence, Verdict::Skip},
        {"extended: MAC skipped", plans::kExtendedInfo.pairing, otherMac, Verdict::Skip},
        {"extended: match", plans::kExtendedInfo.pairing, same, Verdict::Accept},
    };
    for (const JudgeCase& c : cases) {
        EXPECT_EQ(Judge(c.rule, request, c.datagram), c.expected) << c.name;
    }
}

TEST(Pairing, PlansCarryTheTriesAndWaitsOfTheirOpcodes) {
    struct Case {
        const char* name;
        ExchangePlan plan;
        int tries;
        long waitMs;
        long pauseMs;
        std::size_t replySize;
    };
    // Reply sizes follow from the layouts: 18 is a bare header, 32 adds seven two-byte words, and
    // 98 adds the 80-byte challenge table. Setting the clock is answered by a header alone, so its
    // plan differs in size from the one for reading it.
    const Case cases[] = {
        {"probe", plans::kProbe, 3, 6000, 0, 246},
        {"set address", plans::kSetAddress, 3, 6000, 0, 18},
        {"reset", plans::kReset, 2, 6000, 300, 18},
        {"download mode", plans::kDownloadMode, 3, 6000, 300, 18},
        {"challenge unicast", plans::kChallengeUnicast, 3, 6000, 0, 98},
        {"challenge broadcast", plans::kChallengeBroadcast, 3, 5000, 0, 98},
        {"challenge local test", plans::kChallengeLocalTest, 2, 5000, 0, 98},
        {"password unicast", plans::kPasswordUnicast, 2, 6000, 0, 18},
        {"password broadcast", plans::kPasswordBroadcast, 3, 10000, 0, 18},
        {"read clock", plans::kClockOrImageSettings, 2, 6000, 0, 32},
        {"set clock", plans::kSetClockOrImageSettings, 2, 6000, 0, 18},
        {"extended information", plans::kExtendedInfo, 3, 6000, 0, 530},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.plan.tries, c.tries) << c.name;
        // Compares the bare count, so the expected waits hold only while the plans keep their
        // times in milliseconds.
        EXPECT_EQ(c.plan.wait.count(), c.waitMs) << c.name;
        // Of the plans listed, only reset and download mode pause after a silent try, for 300 ms.
        EXPECT_EQ(c.plan.pauseAfterSilence.count(), c.pauseMs) << c.name;
        EXPECT_EQ(c.plan.replySize, c.replySize) << c.name;
    }
}

}  // namespace
}  // namespace pv::discovery::test
