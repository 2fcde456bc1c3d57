// The camera's reply texts as the read judges them: the failure answer, the
// numbers a camera may send, and name servers that are no address.
#include <gtest/gtest.h>

#include "wizard/access/camera_replies.h"

namespace pv::wizard {
namespace {

// Whitespace around the number and one leading sign are accepted, so " 6\r\n" gives 6 and "+3"
// gives 3. Anything else spoils the whole reply: "11a" must give no number, not the 11 it starts
// with.
TEST(CameraRepliesTest, NumbersAreWholeDecimalNumbersOnly) {
    struct Case {
        const char* reply;
        std::optional<std::int32_t> number;
    };
    // 2147483647 is the largest std::int32_t, so the reply one higher must give nullopt and not a
    // wrapped value.
    const Case cases[] = {
        {"0", 0},
        {"11", 11},
        {" 6\r\n", 6},
        {"-1", -1},
        {"+3", 3},
        {"2147483647", 2147483647},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"ERROR", std::nullopt},
        {"11a", std::nullopt},
        {"0x10", std::nullopt},
        {"1.5", std::nullopt},
        {"1 2", std::nullopt},
        {"+-1", std::nullopt},
        {"2147483648", std::nullopt},
        {"-", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumberOfReply(c.reply), c.number) << '"' << c.reply << '"';
    }
}

TEST(CameraRepliesTest, NameServersMustBeDottedAddresses) {
    struct Case {
        const char* reply;
        const char* kept;
    };
    const Case cases[] = {
        {"192.168.0.1", "192.168.0.1"},
        {"0.0.0.0", "0.0.0.0"},
        {"ERROR", ""},
        {"", ""},
        {"none", ""},
        {"192.168.0", ""},
        {"192.168.0.256", ""},
        {"192.168.0.1 ", ""},
        {"dns.example", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AddressOrEmpty(c.reply), c.kept) << '"' << c.reply << '"';
    }
    // The failure answer is matched with its case, so "error" is an ordinary reply.
    EXPECT_TRUE(IsFailedReply("ERROR"));
    EXPECT_FALSE(IsFailedReply("error"));
}

}  // namespace
}  // namespace pv::wizard
