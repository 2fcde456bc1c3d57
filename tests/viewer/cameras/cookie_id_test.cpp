#include <gtest/gtest.h>

#include <set>

#include "viewer/cameras/cookie_id.h"

namespace pv::viewer {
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

}  // namespace
}  // namespace pv::viewer
