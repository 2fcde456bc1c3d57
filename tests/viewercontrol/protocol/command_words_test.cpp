// The command words byte for byte, against texts written out by hand.
#include <gtest/gtest.h>

#include <string>

#include "viewercontrol/protocol/command_words.h"

namespace pv::viewercontrol {
namespace {

// Built from both iterators rather than from a C string, so zero bytes survive and the comparisons
// cover the padding as well.
std::string Bytes(const CommandWord& word) {
    return std::string(word.begin(), word.end());
}

// The text may have at most kCommandWordSize characters: with a longer one the unsigned difference
// wraps and the string constructor throws.
std::string Padded(const std::string& text) {
    return text + std::string(kCommandWordSize - text.size(), '\0');
}

TEST(CommandWords, LoginWordCarriesCountAndCharacters) {
    const std::string sixty = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz01234567";
    ASSERT_EQ(sixty.size(), 60u);
    struct Case {
        const char* name;
        bool login;
        std::string credential;
        std::string expected;
    };
    // KORVAND_INIT#48# takes 16 of the 64 bytes and leaves 48 for the credential; the count gives
    // the characters carried, not the 60 passed in. The zero-byte texts state their lengths, 5 and
    // 20 (12 + 3 + 5), because a bare literal would end at the zero.
    const Case cases[] = {
        {"no login", false, "abcde", Padded("KORVAND_INIT")},
        {"length 0", true, "", Padded("KORVAND_INIT#0#")},
        {"length 5", true, "abcde", Padded("KORVAND_INIT#5#abcde")},
        // 48 characters fill the word exactly: no terminator.
        {"length 60", true, sixty,
         "KORVAND_INIT#48#ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuv"},
        // A zero byte in the encoded text is carried and counted.
        {"zero byte", true, std::string("ab\0cd", 5),
         Padded(std::string("KORVAND_INIT#5#ab\0cd", 20))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string word = Bytes(InitWord(c.login, c.credential));
        EXPECT_EQ(word.size(), 64u);
        EXPECT_EQ(word, c.expected);
    }
}

// The first flag sets the first digit after the cookie, the second flag the last one; the digit
// between them is 1 in all three texts. An empty cookie keeps both its separators.
TEST(CommandWords, StartAndKeepAliveWords) {
    EXPECT_EQ(Bytes(StartWord("123456789012345", false, false)),
              Padded("KORVAND_START#123456789012345#0#1#0"));
    EXPECT_EQ(Bytes(StartWord("123456789012345678", true, true)),
              Padded("KORVAND_START#123456789012345678#1#1#1"));
    EXPECT_EQ(Bytes(StartWord("", true, false)), Padded("KORVAND_START##1#1#0"));
    EXPECT_EQ(Bytes(KeepAliveWord()), Padded("KORVAND_KEEP_ALIVE"));
}

}  // namespace
}  // namespace pv::viewercontrol
