// The family-0 session's codes and messages, by table.
#include <gtest/gtest.h>

#include <array>

#include "imagecontrol/discovery/proprietary_session.h"

namespace pv::discovery {
namespace {

// Feeds fixed codes and bytes to the session's helpers and compares the results, with no
// connection involved. A greeting code is classified first, and its class then gives the number of
// bytes in the tail. The other tests cover picture lengths, trigger answers and commands, and the
// login message. No state passes from one test to the next.
TEST(ProprietarySession, Greetings) {
    const struct {
        const char* code;
        Greeting greeting;
        std::size_t tail;
    } cases[] = {
        {"0200", Greeting::kAccepted, 126},     {"0201", Greeting::kAccepted, 126},
        {"0202", Greeting::kAccepted, 126},     {"0301", Greeting::kChallenge, 46},
        {"0501", Greeting::kShortAccepted, 30}, {"0203", Greeting::kUnknown, 0},
        {"0110", Greeting::kUnknown, 0},        {"020", Greeting::kUnknown, 0},
    };
    // A code has to match in full: "020" begins like the accepted codes and is still unknown, with
    // a tail of 0.
    for (const auto& k : cases) {
        EXPECT_EQ(ClassifyGreeting(k.code), k.greeting) << k.code;
        EXPECT_EQ(GreetingTail(k.greeting), k.tail) << k.code;
    }
}

// The bytes are little-endian: A0 86 01 00 is 0x000186A0, or 100000, the largest usable length.
// One more is refused, and so is zero.
TEST(ProprietarySession, PictureLengths) {
    const struct {
        std::array<uint8_t, 4> bytes;
        uint32_t length;
        bool usable;
    } cases[] = {
        {{0x00, 0x00, 0x00, 0x00}, 0, false},           {{0x01, 0x00, 0x00, 0x00}, 1, true},
        {{0xA0, 0x86, 0x01, 0x00}, 100000, true},       {{0xA1, 0x86, 0x01, 0x00}, 100001, false},
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0xFFFFFFFFu, false},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(PictureLength(k.bytes), k.length);
        EXPECT_EQ(UsablePictureLength(k.length), k.usable) << k.length;
    }
}

TEST(ProprietarySession, TriggerMessages) {
    std::array<uint8_t, 70> answer{};
    // The states are signed bytes at offsets 8 and 9, so 0xFF reads as -1. An answer of nine bytes
    // lacks the second state and gives no result.
    answer[8] = 0xFF;
    answer[9] = 0x01;
    const std::optional<TriggerStates> states = ParseTriggerStates(answer);
    ASSERT_TRUE(states);
    EXPECT_EQ(states->trigger1, -1);
    EXPECT_EQ(states->trigger2, 1);
    EXPECT_FALSE(ParseTriggerStates(std::span(answer).first(9)));
    EXPECT_TRUE(ParseTriggerStates(std::span(answer).first(10)));

    // The low bytes of the arguments.
    EXPECT_EQ(SetTriggerMessage(2, 0x101),
              (std::array<uint8_t, 6>{'0', '0', '0', '2', 0x02, 0x01}));
    EXPECT_EQ(ClassifySetTriggerReply("0210"), SetTriggerReply::kDone);
    EXPECT_EQ(ClassifySetTriggerReply("0502"), SetTriggerReply::kShortForm);
    EXPECT_EQ(ClassifySetTriggerReply("0200"), SetTriggerReply::kOther);
}

TEST(ProprietarySession, CredentialsAreTheCodeAndTheScrambledAccount) {
    ChallengeTable table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        table[i] = static_cast<uint8_t>(i * 7 + 3);
    }
    // The name is cut to 12 characters and the password to 8 before scrambling, so the expected
    // value is built from the shortened texts.
    const auto message = CredentialsMessage("a-user-name-longer", "password9", table);
    const Credentials expected =
        ScrambleCredentials(PackCredentials("a-user-name-", "password"), table);
    EXPECT_EQ(std::string(message.begin(), message.begin() + 4), "0001");
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), message.begin() + 4));
}

}  // namespace
}  // namespace pv::discovery
