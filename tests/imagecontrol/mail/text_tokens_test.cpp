/*
 * Pins down what the mail text helpers return at their edges: splitting by separator characters,
 * reading a token as a number, line ends, and a list of strings. Token lookups take a zero-based
 * index and answer with an empty optional when there is no such token. The line-end and trimming
 * helpers change the string in place. The list is driven through one sequence of adds, removals
 * and a copy, where each expected count rests on the steps before it.
 */
#include "imagecontrol/mail/text_tokens.h"

#include <gtest/gtest.h>

#include "imagecontrol/mail/string_list.h"

namespace pv::mail {
namespace {

// CR and LF are separate members, so a CRLF is two adjacent separators with no token between them:
// "three" in "one\r\ntwo\tthree" has index 2, not 3.
constexpr std::string_view kRecipientSeparators = "\r\n\t,";

TEST(GetToken, SplitsAtSeparatorCharactersWithoutEmptyTokens) {
    struct Case {
        std::string_view text;
        std::string_view separators;
        size_t index;
        std::optional<std::string_view> token;
    };
    const Case cases[] = {
        {"a@x.org, b@y.org", kRecipientSeparators, 0, "a@x.org"},
        {"a@x.org, b@y.org", kRecipientSeparators, 1, " b@y.org"},  // the space stays
        {"a@x.org, b@y.org", kRecipientSeparators, 2, std::nullopt},
        {",,a,,b,,", ",", 0, "a"},
        {",,a,,b,,", ",", 1, "b"},
        {",,a,,b,,", ",", 2, std::nullopt},
        {"one\r\ntwo\tthree", kRecipientSeparators, 2, "three"},
        {"", ",", 0, std::nullopt},
        {",,,", ",", 0, std::nullopt},
        {"250 OK", " ", 0, "250"},
        {"<a@b>rest", ">", 0, "<a@b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetToken(c.text, c.separators, c.index), c.token)
            << "'" << c.text << "' token " << c.index;
    }
}

TEST(GetToken, RefusesATokenThatDoesNotFitItsBuffer) {
    // The size of 5 includes one place beyond the token's own characters: four characters fit,
    // five give no token rather than a shortened one.
    EXPECT_EQ(GetToken("abcd,e", ",", 0, 5), "abcd");
    EXPECT_EQ(GetToken("abcde,e", ",", 0, 5), std::nullopt);
}

TEST(GetTokenNumber, ReadsTheLeadingDigits) {
    EXPECT_EQ(GetTokenNumber("250-PIPELINING 334", " ", 0), 250);
    EXPECT_EQ(GetTokenNumber("250-PIPELINING 334", " ", 1), 334);
    // A token without leading digits reads as 0, while a missing token gives nullopt, so a caller
    // can tell the two apart.
    EXPECT_EQ(GetTokenNumber("abc", " ", 0), 0);
    EXPECT_EQ(GetTokenNumber("abc", " ", 1), std::nullopt);
    // The token exists, but sixty digits yield nullopt instead of a wrapped number.
    EXPECT_EQ(GetTokenNumber(std::string(60, '1'), " ", 0), std::nullopt);
}

TEST(CountTokens, CountsRunsBetweenSeparators) {
    EXPECT_EQ(CountTokens("left-right", "-"), 2u);
    EXPECT_EQ(CountTokens("plain", "-"), 1u);
    EXPECT_EQ(CountTokens("", "-"), 0u);
    EXPECT_EQ(CountTokens("--a---b-", "-"), 2u);
}

TEST(LineEnds, StripTrimAndTest) {
    struct Case {
        std::string text;
        std::string stripped;
    };
    // Up to two trailing line-end characters go, not just one line end: "a\n\n\n" loses two of its
    // three.
    const Case cases[] = {
        {"text\r\n", "text"}, {"text\n", "text"}, {"text\r", "text"}, {"text", "text"},
        {"\r\n", ""},         {"a\n\n\n", "a\n"}, {"", ""},
    };
    for (const Case& c : cases) {
        std::string s = c.text;
        StripLineEnd(s);
        EXPECT_EQ(s, c.stripped);
    }
    std::string padded = "  two words  ";
    TrimSpaces(padded);
    EXPECT_EQ(padded, "two words");
    std::string blanks = "   ";
    TrimSpaces(blanks);
    EXPECT_EQ(blanks, "");

    EXPECT_TRUE(EndsWithLineEnd("x\n"));
    EXPECT_TRUE(EndsWithLineEnd("x\r"));
    EXPECT_FALSE(EndsWithLineEnd("x\r\ny"));
    EXPECT_FALSE(EndsWithLineEnd(""));
    EXPECT_TRUE(HasLineBreak("a\rb"));
    EXPECT_TRUE(HasLineBreak("a\nb"));
    EXPECT_FALSE(HasLineBreak("a\tb"));
}

TEST(StringList, KeepsCopiesInOrder) {
    StringList list;
    std::string text = "first";
    list.Add(text);
    text = "changed";  // the list holds its own copy
    list.Add("second entry");
    list.Add("third");
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Get(0), "first");
    EXPECT_EQ(list.Get(3), std::nullopt);

    // An index past the end returns 0 and leaves the list alone. A removal returns 1 and moves
    // later entries down, so "third" goes from index 2 to 1.
    EXPECT_EQ(list.Remove(5), 0);
    EXPECT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.Remove(1), 1);
    EXPECT_EQ(list.Get(1), "third");

    StringList copy = list;
    copy.Add("only in the copy");
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(copy.Count(), 3u);

    const auto found = copy.FindPart("the copy");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->entry, "only in the copy");
    // "only in " is eight characters long, which puts the match at offset 8.
    EXPECT_EQ(found->offset, 8u);
    EXPECT_FALSE(copy.FindPart("THE COPY"));
    // Contains compares whole entries, unlike FindPart, so the prefix "thir" does not count.
    EXPECT_EQ(copy.Contains("third"), 1);
    EXPECT_EQ(copy.Contains("thir"), 0);

    copy.Clear();
    EXPECT_EQ(copy.Count(), 0u);
}

}  // namespace
}  // namespace pv::mail
