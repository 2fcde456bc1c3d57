#include <gtest/gtest.h>

#include <array>
#include <set>

#include "pv/common/cookie_id.h"

namespace pv::common {
namespace {

TEST(CookieID, FifteenDigitsFirstNotZero) {
    for (int i = 0; i < 200; ++i) {
        const std::string cookie = CookieID();
        ASSERT_EQ(cookie.size(), 15u) << cookie;
        EXPECT_NE(cookie[0], '0') << cookie;
        for (const char ch : cookie) {
            EXPECT_TRUE(ch >= '0' && ch <= '9') << cookie;
        }
    }
}

// Cookies drawn one right after the other (in the same clock tick) differ:
// a generator seeded from the clock would repeat them.
TEST(CookieID, CallsInOneTickDiffer) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        seen.insert(CookieID());
    }
    EXPECT_EQ(seen.size(), 1000u);
}

// Every digit place takes every value it may (no place stuck).
TEST(CookieID, EveryPlaceVaries) {
    std::array<std::set<char>, 15> digits;
    for (int i = 0; i < 2000; ++i) {
        const std::string cookie = CookieID();
        for (std::size_t p = 0; p < 15; ++p) {
            digits[p].insert(cookie[p]);
        }
    }
    EXPECT_EQ(digits[0].size(), 9u);
    for (std::size_t p = 1; p < 15; ++p) {
        EXPECT_EQ(digits[p].size(), 10u) << p;
    }
}

TEST(FourNumberCookie, JoinsTheNumbersAndKeepsSixteenCharacters) {
    const struct {
        std::array<std::uint32_t, 4> numbers;
        const char* cookie;
    } cases[] = {
        {{1, 2, 3, 4}, "1234"},  // shorter only when the numbers are short
        {{0, 0, 0, 0}, "0000"},
        {{1234, 5678, 9012, 3456}, "1234567890123456"},
        {{10000, 10000, 10000, 10000}, "1000010000100001"},  // cut after 16
        {{7, 10000, 45, 300}, "71000045300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JoinCookieNumbers(c.numbers), c.cookie);
    }
}

// Digits only, at most 16, and fresh for every login attempt.
TEST(FourNumberCookie, DrawsDigitsThatDifferFromCallToCall) {
    std::set<std::string> seen;
    for (int i = 0; i < 1000; ++i) {
        const std::string cookie = FourNumberCookie();
        ASSERT_FALSE(cookie.empty());
        ASSERT_LE(cookie.size(), 16u) << cookie;
        for (const char ch : cookie) {
            ASSERT_TRUE(ch >= '0' && ch <= '9') << cookie;
        }
        seen.insert(cookie);
    }
    EXPECT_EQ(seen.size(), 1000u);
}

TEST(SecureRandomBelow, StaysBelowItsBoundAndReachesBothEnds) {
    std::set<std::uint32_t> values;
    for (int i = 0; i < 500; ++i) {
        const std::uint32_t value = SecureRandomBelow(4);
        ASSERT_LT(value, 4u);
        values.insert(value);
    }
    EXPECT_EQ(values.size(), 4u);
    EXPECT_EQ(SecureRandomBelow(1), 0u);
    EXPECT_THROW(SecureRandomBelow(0), std::invalid_argument);
}

}  // namespace
}  // namespace pv::common
