// Comparison without regard to ASCII letter case.
#include "pv/base/text.h"

#include <gtest/gtest.h>

namespace pv::base {
namespace {

TEST(TextCompare, LettersMatchInAnyCaseAndNothingElseDoes) {
    EXPECT_TRUE(EqualsIgnoreCase("Content-Length", "content-LENGTH"));
    EXPECT_FALSE(EqualsIgnoreCase("Content-Length", "Content-Length "));
    EXPECT_FALSE(EqualsIgnoreCase("a-b", "a_b"));
    EXPECT_FALSE(EqualsIgnoreCase("\xC3\x84", "\xC3\xA4"));  // only ASCII letters fold
    EXPECT_TRUE(StartsWithIgnoreCase("ProgID\\Pictavox", "progid\\"));
    // A text shorter than the prefix is no match, even though its letters agree.
    EXPECT_FALSE(StartsWithIgnoreCase("Pro", "progid"));
    EXPECT_TRUE(EndsWithIgnoreCase("camera.INVALID", ".invalid"));
    // The x, CR and LF take offsets 0 to 2, so the match is at 3.
    EXPECT_EQ(FindIgnoreCase("x\r\nCONTENT-length: 5", "Content-Length"), 3u);
    // The search starts at 1, but the result still counts from the start of the text.
    EXPECT_EQ(FindIgnoreCase("abcABC", "abc", 1), 3u);
    EXPECT_EQ(FindIgnoreCase("abc", "abcd"), std::nullopt);
    // Start 4 lies past the three characters and finds nothing.
    EXPECT_EQ(FindIgnoreCase("abc", "b", 4), std::nullopt);
    EXPECT_EQ(FindIgnoreCase("abc", "", 3), 3u);
    EXPECT_EQ(ToLowerAscii("MiXeD-42"), "mixed-42");
}

}  // namespace
}  // namespace pv::base
