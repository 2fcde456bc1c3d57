// The regular-expression engine against tables of cases: its documented examples, every
// quantifier with its lazy form, alternation at depth, groups and their results, anchors and
// options, escapes and bracket expressions, the errors and the nesting limit.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pv/common/helper_error.h"
#include "pv/common/regex_engine.h"
#include "regex_test_support.h"

namespace pv::common {
namespace {

using testing::RegexOutcome;
using testing::RunRegex;
using testing::Show;
using Group = std::optional<std::pair<std::int32_t, std::int32_t>>;

// Expected value of a capturing group that took no part in the match. It differs from G(n, 0), a
// group that took part and captured empty text: the group of (a*)b\1 on "b" is G(1, 0), while
// group 2 of (a)(b)? on "a" is kNoGroup.
constexpr Group kNoGroup = std::nullopt;
// Builds the expected value of a group that took part, from its 1-based start in the subject and
// its length. For (a)* on "aaa" the last repetition counts, so the row says G(3, 1).
Group G(std::int32_t start, std::int32_t length) {
    return std::make_pair(start, length);
}

// One row of a match table. When found is false, CheckCases compares nothing after it, so such
// rows fill the remaining fields with 0, 0 and an empty list.
struct MatchCase {
    const char* what;
    std::u16string pattern;
    std::u16string subject;
    // The re... flags joined with |, or 0 for none, which leaves case significant and both line
    // options off.
    std::int32_t options;
    bool found;
    std::int32_t start;   // 1-based start of the whole match
    std::int32_t length;  // its length
    // One entry for each capturing group, numbered by its opening parenthesis, with kNoGroup
    // holding the place of a group left out. An empty list therefore claims that the pattern has
    // no capturing group at all.
    std::vector<Group> groups;
};

// Runs a table row by row through RunRegex, which makes its own call for each row. It must return
// void because the ASSERT macros leave it with a plain return; a fatal failure thus drops the
// remaining rows of the table, but the calling test continues after the call.
void CheckCases(const std::vector<MatchCase>& cases) {
    for (const MatchCase& c : cases) {
        // A failure is reported inside this shared loop, so the trace is what tells which row it
        // belongs to.
        SCOPED_TRACE(std::string(c.what) + ": pattern '" + Show(c.pattern) + "' on '" +
                     Show(c.subject) + "' options " + std::to_string(c.options));
        RegexOutcome got;
        // An error raised by the engine is reported here as a failure of this row, with its trace.
        // The result is assigned inside the macro, so got has to be declared before it.
        ASSERT_NO_THROW(got = RunRegex(c.pattern, c.subject, c.options));
        ASSERT_EQ(got.found, c.found);
        if (!c.found) {
            continue;
        }
        EXPECT_EQ(got.start, c.start);
        EXPECT_EQ(got.length, c.length);
        // Comparing the whole lists also catches a missing or surplus group, and a group that is
        // empty where it should be absent.
        EXPECT_EQ(got.groups, c.groups);
    }
}

// The start position is decided before the length: a* on "baaa" matches empty text at 1 and never
// gets to the three letters at 2. Order also decides between alternatives: x|xy takes "x", but in
// (x|xy)$ the $ fails after "x" because "y" is left, so the second alternative is tried and length
// 2 results.
TEST(RegexEngineTest, DocumentedExamples) {
    // CR and LF count as two characters in starts and lengths, so the b after "a\r\n" is at 4.
    // Octal 101 is 64 + 1 = 65, the letter A. The subject of the \08 row is built with an explicit
    // length of 2, because a string made from the pointer alone would end at its leading NUL and
    // be empty.
    CheckCases({
        {"leftmost empty match", u"a*", u"baaa", 0, true, 1, 0, {}},
        {"greedy plus", u"a+", u"baaa", 0, true, 2, 3, {}},
        {"lazy plus", u"a+?", u"baaa", 0, true, 2, 1, {}},
        {"first alternative wins", u"x|xy", u"xy", 0, true, 1, 1, {}},
        {"backtrack into second alternative", u"(x|xy)$", u"xy", 0, true, 1, 2, {G(1, 2)}},
        {"optional group left out", u"(a)(b)?", u"a", 0, true, 1, 1, {G(1, 1), kNoGroup}},
        {"repeated group keeps last", u"(a)*", u"aaa", 0, true, 1, 3, {G(3, 1)}},
        {"back-reference", u"(\\w+) \\1", u"bye bye", 0, true, 1, 7, {G(1, 3)}},
        {"zero count never matches", u"a{0}b", u"b", 0, false, 0, 0, {}},
        {"exact count", u"a{2}", u"aaa", 0, true, 1, 2, {}},
        {"caret needs multiline after CR LF", u"^b", u"a\r\nb", 0, false, 0, 0, {}},
        {"caret at line start", u"^b", u"a\r\nb", reMultiline, true, 4, 1, {}},
        {"dollar before final CR LF", u"a$", u"a\r\n", 0, true, 1, 1, {}},
        {"dot skips the CR LF pair", u".", u"\r\n", 0, false, 0, 0, {}},
        {"dot single-line takes CR", u".", u"\r\n", reSingleLine, true, 1, 1, {}},
        {"\\n is CR LF", u"\\n", u"\r\n", 0, true, 1, 2, {}},
        {"\\n not a lone LF", u"\\n", u"\n", 0, false, 0, 0, {}},
        {"case significant", u"A", u"a", 0, false, 0, 0, {}},
        {"ignore case literal", u"A", u"a", reIgnoreCase, true, 1, 1, {}},
        {"ignore case range", u"[A-C]", u"b", reIgnoreCase, true, 1, 1, {}},
        {"negated class fails at end", u"[^a]", u"", 0, false, 0, 0, {}},
        {"class \\n consumes CR LF", u"[\\n]", u"\r\n", 0, true, 1, 2, {}},
        {"\\d* on ten digits", u"\\d*", u"0123456789", 0, true, 1, 10, {}},
        {"word boundaries", u"\\bab\\b", u"x ab y", 0, true, 3, 2, {}},
        {"no word boundary inside word", u"\\bab\\b", u"xaby", 0, false, 0, 0, {}},
        {"\\x41", u"\\x41", u"A", 0, true, 1, 1, {}},
        {"\\x without digit is x", u"\\xZ", u"xZ", 0, true, 1, 2, {}},
        {"octal 101", u"\\0101", u"A", 0, true, 1, 1, {}},
        {"\\0 then 8",
         u"\\08",
         std::u16string(u"\0"
                        u"8",
                        2),
         0,
         true,
         1,
         2,
         {}},
        {"octal 012 is LF", u"\\012x", u"\nx", 0, true, 1, 2, {}},
        {"control A", u"\\cA", u"\x01", 0, true, 1, 1, {}},
        {"tab", u"\\t", u"a\tb", 0, true, 2, 1, {}},
        {"form feed", u"\\f", u"\f", 0, true, 1, 1, {}},
        {"quoted run is literal", u"\\Q.*\\E", u"ab.*", 0, true, 3, 2, {}},
        {"quoted run not a wildcard", u"\\Q.*\\E", u"ab", 0, false, 0, 0, {}},
        {"quoted parenthesis", u"\\Qa(b", u"a(b", 0, true, 1, 3, {}},
        {"comment removed", u"(?#note)a", u"ba", 0, true, 2, 1, {}},
        {"lone closing parenthesis", u"a)", u"a)", 0, true, 1, 2, {}},
        {"bracket member ]", u"[]a]", u"x]", 0, true, 2, 1, {}},
        {"bracket member a", u"[]a]", u"xa", 0, true, 2, 1, {}},
        {"negated ] and a", u"[^]a]", u"a]b", 0, true, 3, 1, {}},
        {"lazy star allowed", u"a*?", u"aa", 0, true, 1, 0, {}},
        {"lazy optional allowed", u"a??", u"aa", 0, true, 1, 0, {}},
        {"brace without close is literal", u"a{2", u"a{2", 0, true, 1, 3, {}},
        {"quantifier at start is literal", u"*a", u"*a", 0, true, 1, 2, {}},
        {"outer group numbered first", u"((a)b)", u"ab", 0, true, 1, 2, {G(1, 2), G(1, 1)}},
    });
}

// Lazy forms stand both alone and before more pattern, since they stop early only when the rest
// allows it. On "aab", a*?b first tries b at 1, then takes one a, then two, and ends with length
// 3; the start stays at 1 although a shorter match begins at 3. Greedy a*ab on "aaab" goes the
// other way: the star takes three letters and gives one back.
TEST(RegexEngineTest, QuantifiersAndTheirLazyForms) {
    // A repeated group reports its last repetition: (ab){2} on "xababab" matches 2 to 5, and the
    // second "ab" starts at 4. In "a123.", [0-9]{1,2}\. fails from 2, since neither "12" nor "1"
    // is followed by the full stop, and succeeds from 3 with "23.".
    CheckCases({
        {"star greedy", u"a*", u"aaa", 0, true, 1, 3, {}},
        {"star lazy then rest", u"a*?b", u"aab", 0, true, 1, 3, {}},
        {"star lazy alone", u"a*?", u"aaa", 0, true, 1, 0, {}},
        {"plus needs one", u"a+", u"bbb", 0, false, 0, 0, {}},
        {"plus lazy then rest", u"a+?b", u"aab", 0, true, 1, 3, {}},
        {"optional greedy", u"a?", u"aa", 0, true, 1, 1, {}},
        {"optional lazy", u"a??", u"ab", 0, true, 1, 0, {}},
        {"optional lazy extends for rest", u"a??b", u"ab", 0, true, 1, 2, {}},
        {"greedy star gives back", u"a*ab", u"aaab", 0, true, 1, 4, {}},
        {"n or more", u"a{2,}", u"aaaa", 0, true, 1, 4, {}},
        {"n or more lazy", u"a{2,}?", u"aaaa", 0, true, 1, 2, {}},
        {"n or more too few", u"a{3,}", u"aa", 0, false, 0, 0, {}},
        {"n to m greedy", u"a{2,3}", u"aaaa", 0, true, 1, 3, {}},
        {"n to m lazy", u"a{2,3}?", u"aaaa", 0, true, 1, 2, {}},
        {"n to m lazy extends for rest", u"a{1,3}?b", u"aaab", 0, true, 1, 4, {}},
        {"missing lower bound is 0", u"a{,2}", u"aaa", 0, true, 1, 2, {}},
        {"zero to zero", u"ba{0,0}", u"ba", 0, false, 0, 0, {}},
        {"zero to one", u"ba{0,1}c", u"bc", 0, true, 1, 2, {}},
        {"count on a group", u"(ab){2}", u"xababab", 0, true, 2, 4, {G(4, 2)}},
        {"count on a class", u"[0-9]{1,2}\\.", u"a123.", 0, true, 3, 3, {}},
        {"star on a group", u"(ab)*c", u"ababc", 0, true, 1, 5, {G(3, 2)}},
        {"lazy star on a group", u"(ab)*?c", u"ababc", 0, true, 1, 5, {G(3, 2)}},
        {"plus on alternation group", u"(a|b)+", u"xabba", 0, true, 2, 4, {G(5, 1)}},
        {"lazy plus on alternation group", u"(a|b)+?", u"xabba", 0, true, 2, 1, {G(2, 1)}},
        {"optional group then literal", u"(ab)?a", u"aba", 0, true, 1, 3, {G(1, 2)}},
        {"lazy optional group", u"(ab)??a", u"aba", 0, true, 1, 1, {kNoGroup}},
        {"blank in count", u"a{ 2 }", u"aaa", 0, true, 1, 2, {}},
        {"brace at pattern start", u"{2}", u"x{2}", 0, true, 2, 3, {}},
        {"count then literal", u"a{3}b", u"aaab", 0, true, 1, 4, {}},
    });
}

// Alternatives are tried from left to right and the first that lets the rest match wins, even if a
// later one is longer. An empty alternative follows the same rule: a| on "b" falls through to the
// empty text, while |a on "a" takes the empty text at once.
TEST(RegexEngineTest, AlternationAtDepth) {
    // In the nested rows the groups on the chosen path all report the same character, and a group
    // below the chosen branch stays absent. For (a|ab)(c|bcd)(d*) on "abcd", group 1 takes "a", c
    // fails against "b", bcd takes 2 to 4, and d* is left with empty text at 5, one past the end.
    // In ^a|b$ the bar splits the whole pattern, so each anchor belongs to one side.
    CheckCases({
        {"nested alternatives, third level",
         u"(a|(b|(c|(d|e))))",
         u"c",
         0,
         true,
         1,
         1,
         {G(1, 1), G(1, 1), G(1, 1), kNoGroup}},
        {"nested alternatives, deepest",
         u"(a|(b|(c|(d|e))))",
         u"e",
         0,
         true,
         1,
         1,
         {G(1, 1), G(1, 1), G(1, 1), G(1, 1)}},
        {"first alternative of a group wins",
         u"(a|ab)(c|bcd)(d*)",
         u"abcd",
         0,
         true,
         1,
         4,
         {G(1, 1), G(2, 3), G(5, 0)}},
        {"backtrack to the longer alternative", u"(a|ab)c", u"abc", 0, true, 1, 3, {G(1, 2)}},
        {"three top-level alternatives", u"cat|dog|bird", u"a bird", 0, true, 3, 4, {}},
        {"empty last alternative", u"a|", u"b", 0, true, 1, 0, {}},
        {"empty first alternative", u"|a", u"a", 0, true, 1, 0, {}},
        {"alternation inside non-capturing group", u"x(?:ab|a)b", u"xab", 0, true, 1, 3, {}},
        {"bar inside class is a member", u"[|]", u"a|", 0, true, 2, 1, {}},
        {"escaped bar is literal", u"a\\|b", u"a|b", 0, true, 1, 3, {}},
        {"alternatives in a repeated group", u"(?:ab|cd)+e", u"xcdabe", 0, true, 2, 5, {}},
        {"alternation with anchors", u"^a|b$", u"cab", 0, true, 3, 1, {}},
    });
}

// Uses the engine directly, because the text before and after the match and the group count are
// read through RegExprResult. The results belong to the latest call of RegExpr, so the checks must
// stay behind the call they describe.
TEST(RegexEngineTest, GroupsAndTheirResults) {
    RegexEngine engine;
    // The subject comes first and the pattern second, the reverse of RunRegex. The match is "(a)"
    // at 3 to 5, which leaves "xx" before it and "yy" after it.
    ASSERT_TRUE(engine.RegExpr(u"xx(a)yy", u"\\((a)\\)(b)?", 0));
    EXPECT_EQ(engine.RegExprResult(kRegexWholeMatch), RegexValue(std::u16string(u"(a)")));
    EXPECT_EQ(engine.RegExprResult(kRegexTextBefore), RegexValue(std::u16string(u"xx")));
    EXPECT_EQ(engine.RegExprResult(kRegexTextAfter), RegexValue(std::u16string(u"yy")));
    // The count is 2 although group 2 took no part: it counts the groups of the pattern, not those
    // that matched.
    EXPECT_EQ(engine.RegExprResult(kRegexGroupCount), RegexValue(std::int16_t{2}));
    EXPECT_EQ(engine.RegExprResult(1), RegexValue(std::u16string(u"a")));
    // A group that took no part gives the empty variant state, not an empty string.
    EXPECT_EQ(engine.RegExprResult(2), RegexValue(std::monostate{}));
    // Both start at -1, so the zeros expected below can only come from the call.
    std::int32_t start = -1;
    std::int32_t length = -1;
    // For a group that took no part the position is 0 with length 0. Starts are 1-based, so 0
    // cannot be mistaken for a real place in the subject.
    engine.RegExprIndex(2, start, length);
    EXPECT_EQ(std::make_pair(start, length), std::make_pair(0, 0));
    // The special selectors work for positions too: two characters before and three in the match
    // put the remaining text at 6.
    engine.RegExprIndex(kRegexTextAfter, start, length);
    EXPECT_EQ(std::make_pair(start, length), std::make_pair(6, 2));

    // Empty texts are values; a pattern without groups has no count value.
    ASSERT_TRUE(engine.RegExpr(u"ab", u"a", 0));
    EXPECT_EQ(engine.RegExprResult(kRegexTextBefore), RegexValue(std::u16string()));
    EXPECT_EQ(engine.RegExprResult(kRegexGroupCount), RegexValue(std::monostate{}));
    // Group 1 takes part here and captures nothing, so its result is an empty string, unlike the
    // absent group above.
    ASSERT_TRUE(engine.RegExpr(u"ab", u"()b", 0));
    EXPECT_EQ(engine.RegExprResult(1), RegexValue(std::u16string()));

    // In (a)b|(a)c on "ac" the first alternative captures group 1 before b fails; that capture
    // must be undone, or both groups would be reported. The pattern (a)\12 has one group, so \12
    // is read as a reference to group 1 followed by the digit 2, which gives "aa2".
    CheckCases({
        {"non-capturing group counts no group", u"(?:ab)+", u"ababx", 0, true, 1, 4, {}},
        {"capture inside positive lookahead stays", u"(?=(a))a", u"a", 0, true, 1, 1, {G(1, 1)}},
        {"lookahead group counted", u"(?=(a))(a)", u"a", 0, true, 1, 1, {G(1, 1), G(1, 1)}},
        {"failed path gives its capture back",
         u"(a)b|(a)c",
         u"ac",
         0,
         true,
         1,
         2,
         {kNoGroup, G(1, 1)}},
        {"back-reference ignoring case", u"(a)\\1", u"aA", reIgnoreCase, true, 1, 2, {G(1, 1)}},
        {"back-reference to empty capture", u"(a*)b\\1", u"b", 0, true, 1, 1, {G(1, 0)}},
        {"back-reference to group that took no part fails", u"(a)?b\\1", u"b", 0, false, 0, 0, {}},
        {"\\12 is group 1 then 2", u"(a)\\12", u"aa2", 0, true, 1, 3, {G(1, 1)}},
    });
}

// Checks both sides of the limit: 31 capturing groups work, and one more is an error wherever it
// stands in the pattern.
TEST(RegexEngineTest, ThirtyOneGroupsAreTheLimit) {
    std::u16string pattern;
    for (int i = 0; i < 31; ++i) {
        pattern += u"(a)";
    }
    // The non-capturing group and the lookahead must not add to the count, or this pattern would
    // already be over the limit. The b and c at the end of the subject satisfy them.
    const RegexOutcome outcome =
        RunRegex(pattern + u"(?:b)(?=c)", std::u16string(31, u'a') + u"bc");
    ASSERT_TRUE(outcome.found);
    ASSERT_EQ(outcome.groups.size(), 31u);
    // The list counts from 0, so entry 30 is group 31, which took the 31st letter.
    EXPECT_EQ(outcome.groups[30], G(31, 1));
    try {
        // The subject has a single letter, so matching would fail at the second group, long before
        // the lookahead. The error therefore has to come from counting the groups, not from
        // reaching the last one.
        RunRegex(pattern + u"(?=(a))", u"a");
        FAIL() << "a 32nd group inside a lookahead must count";
    } catch (const HelperError& e) {
        EXPECT_EQ(e.number(), kRegexErrSyntax);
        EXPECT_EQ(e.description(),
                  u"Error in RegExpr.CreateMatch: Too many subexpressions in "
                  u"regular expression (max 31).");
    }
}

TEST(RegexEngineTest, AnchorsEscapesAndOptions) {
    // The class [^a] takes just the CR of a CR LF pair, while \s takes both, so a\sb on "a\r\nb"
    // has length 4. In [a-cz-a] the first range already accepts b and the reversed second range is
    // not looked at; alone, as [z-a], it raises an error. A lone backslash at the end of a pattern
    // acts as an anchor for the end of the subject.
    CheckCases({
        {"\\A only at start", u"\\Aa", u"ba", 0, false, 0, 0, {}},
        {"\\Z before final CR LF", u"a\\Z", u"ba\r\n", 0, true, 2, 1, {}},
        {"dollar at line end with multiline", u"a$", u"a\r\nb", reMultiline, true, 1, 1, {}},
        {"dollar not at line end without it", u"a$", u"a\r\nb", 0, false, 0, 0, {}},
        {"\\B inside a word", u"a\\B", u"ab a", 0, true, 1, 1, {}},
        {"\\b at subject start", u"\\ba", u"a", 0, true, 1, 1, {}},
        {"dot takes a lone LF", u".", u"\n", 0, true, 1, 1, {}},
        {"dot takes a lone CR", u"a.", u"a\rb", 0, true, 1, 2, {}},
        {"dot not the LF after CR", u"\r.", u"\r\n", 0, false, 0, 0, {}},
        {"\\W outside class", u"\\W", u"ab-", 0, true, 3, 1, {}},
        {"\\S run", u"\\S+", u"  ab ", 0, true, 3, 2, {}},
        {"\\s takes CR LF as one", u"a\\sb", u"a\r\nb", 0, true, 1, 4, {}},
        {"\\D", u"\\D", u"12a", 0, true, 3, 1, {}},
        {"\\d inside class", u"[\\d.]+", u"a1.2b", 0, true, 2, 3, {}},
        {"\\b in class is backspace", u"[\\b]", u"a\bb", 0, true, 2, 1, {}},
        {"escaped full stop", u"\\.", u"a.b", 0, true, 2, 1, {}},
        {"backslash at pattern end matches at end", u"a\\", u"ba", 0, true, 2, 1, {}},
        {"backslash at pattern end needs the end", u"a\\", u"ab", 0, false, 0, 0, {}},
        {"escaped E outside quoting is E", u"\\E", u"E", 0, true, 1, 1, {}},
        {"raw control character in pattern", u"a\tb", u"a\tb", 0, true, 1, 3, {}},
        {"\\e and \\a", u"\\e\\a", u"\x1b\x07", 0, true, 1, 2, {}},
        {"\\r", u"\\r", u"\r", 0, true, 1, 1, {}},
        {"\\c lower case letter", u"\\cz", u"\x1a", 0, true, 1, 1, {}},
        {"\\x two digits then literal", u"\\x414", u"A4", 0, true, 1, 2, {}},
        {"\\x high code through the code page", u"\\x80", u"\u20ac", 0, true, 1, 1, {}},
        {"\\x00 to \\xff class", u"[\\x00-\\xff]+", u"a\u00ff\u0100", 0, true, 1, 2, {}},
        {"range to escaped end", u"[!-\\]]", u"]", 0, true, 1, 1, {}},
        {"hyphen at the end is a member", u"[a-]", u"-", 0, true, 1, 1, {}},
        {"hyphen first is a member", u"[-a]", u"-", 0, true, 1, 1, {}},
        {"caret not first is a member", u"[a^]", u"^", 0, true, 1, 1, {}},
        {"\\D inside a class negates only when first", u"[a\\D]", u"^", 0, true, 1, 1, {}},
        {"negated class consumes one of CR LF", u"[^a]", u"\r\n", 0, true, 1, 1, {}},
        {"ignore case class letters", u"[a-c]+", u"ABCD", reIgnoreCase, true, 1, 3, {}},
        {"ignore case word boundary", u"\\bAB", u"ab", reIgnoreCase, true, 1, 2, {}},
        {"first matching member stops the walk", u"[a-cz-a]", u"b", 0, true, 1, 1, {}},
    });
}

// One row for a call that must raise an error. The number and the full description are both
// compared, so a changed word in a message fails the row.
struct ErrorCase {
    const char* what;
    std::u16string pattern;
    std::u16string subject;
    std::int32_t options;
    std::int32_t number;
    std::u16string description;
};

TEST(RegexEngineTest, ErrorsCarryNumberSourceAndDescription) {
    // Rows with an empty subject hold errors in the pattern's form, which are raised with nothing
    // to match. Errors in counts, ranges and references have a subject that lets the search reach
    // the element. Octal 777 is 511, above the 255 allowed. The count 40000 would fit an unsigned
    // 16-bit value but is above 32767, the signed maximum, hence the overflow.
    const std::vector<ErrorCase> cases = {
        {"both line options", u"a", u"a", reSingleLine | reMultiline, kRegexErrArgument,
         u"Error in RegExpr.RegExpr: Cannot specify both reSingleLine and reMultiline at the same "
         u"time."},
        {"octal above 255", u"\\0777", u"", 0, kRegexErrSyntax,
         u"Error in RegExpr.ExpandEspaces: Invalid octal value in regular expression \\0777"},
        {"bad control letter", u"\\c1", u"", 0, kRegexErrSyntax,
         u"Error in RegExpr.ExpandEspaces: Invalid control character in regular expression: \\c1"},
        {"control letter missing", u"ab\\c", u"", 0, kRegexErrSyntax,
         u"Error in RegExpr.ExpandEspaces: Control character missing in regular expression: "
         u"ab\\c"},
        {"unbalanced group", u"(a", u"", 0, kRegexErrSyntax,
         u"Error in RegExpr.ProcessParentheses: Invalid regular expression: A closing ) "
         u"expected: (a"},
        {"unbalanced group after text", u"x(a", u"", 0, kRegexErrSyntax,
         u"Error in RegExpr.ProcessParentheses: Invalid regular expression: A closing ) "
         u"expected: x(a"},
        {"unclosed class", u"[abc", u"", 0, kRegexErrSyntax,
         u"Error in RegExpr.ProcessParentheses: Invalid regular expression: A closing ] "
         u"expected."},
        {"unknown extension", u"(?i)a", u"", 0, kRegexErrSyntax,
         u"Error in RegExpr.ProcessParentheses: Invalid extended regular expression syntax: "
         u"(?i)"},
        {"double star", u"a**", u"a", 0, kRegexErrSyntax,
         u"Error in RegExpr.GetNextRegExpr: Nested +?*{} in regular expression."},
        {"lazy then question mark", u"a???", u"a", 0, kRegexErrSyntax,
         u"Error in RegExpr.GetNextRegExpr: Nested +?*{} in regular expression."},
        {"two counts", u"a{2}{3}", u"a", 0, kRegexErrSyntax,
         u"Error in RegExpr.GetNextRegExpr: Nested +?*{} in regular expression."},
        {"upper below lower", u"a{3,2}", u"a", 0, kRegexErrCount,
         u"Error in RegExpr.DoRegExpr: Upper limit is less than lower limit in regular "
         u"expression {3,2}"},
        {"negative count", u"a{-1}", u"a", 0, kRegexErrCount,
         u"Error in RegExpr.DoRegExpr: Count is less than zero in regular expression {-1}"},
        {"negative open count", u"a{-1,}?", u"a", 0, kRegexErrCount,
         u"Error in RegExpr.DoRegExpr: Count is less than zero in regular expression {-1,}"},
        {"negative limits", u"a{-2,-1}", u"a", 0, kRegexErrCount,
         u"Error in RegExpr.DoRegExpr: Upper or lower limit is less than zero in regular "
         u"expression {-2,-1}"},
        {"reversed range", u"[z-a]", u"b", 0, kRegexErrCount,
         u"Error in RegExpr.MatchSquareBrackets: Invalid range in regular expression [z-a]"},
        {"range from CR LF", u"[\\n-z]", u"b", 0, kRegexErrCount,
         u"Error in RegExpr.MatchSquareBrackets: Range start or end longer than 1 character: "
         u"[\\n-z]"},
        {"reference beyond the groups", u"(a)\\2", u"a", 0, kRegexErrSyntax,
         u"Error in RegExpr.MatchAtom: Not so many sub-expressions in this regular expression: "
         u"\\2"},
        {"empty-matching group repeated", u"(a*)*b", u"xyz", 0, kRegexErrSyntax,
         u"Error in RegExpr.DoRegExpr: Maximum number of iterations exceeded. Possibly an "
         u"infinite loop."},
        {"quantifier on a group's marker", u"(*a)", u"*a", 0, kRegexErrSyntax,
         u"Error in RegExpr.DoRegExpr: Maximum number of iterations exceeded. Possibly an "
         u"infinite loop."},
        {"count beyond 16 bits", u"a{40000}", u"a", 0, kErrOverflow, u"Overflow"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": pattern '" + Show(c.pattern) + "'");
        // A new engine for each row keeps a result of an earlier row from playing a part.
        RegexEngine engine;
        try {
            engine.RegExpr(c.subject, c.pattern, c.options);
            // This does not leave the test, so the remaining rows still run.
            ADD_FAILURE() << "no error raised";
        } catch (const HelperError& e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(Show(e.description()), Show(c.description));
            // The source names the public call even where the description names an inner step such
            // as ProcessParentheses.
            EXPECT_EQ(e.source(), ProgramBaseName() + ".RegExpr");
        }
    }
}

// Each pattern begins with x and the subject has none, so the search fails at that element from
// every start. The elements behind it are of kinds that raise errors in the table above; here the
// call must simply report no match.
TEST(RegexEngineTest, MatchingErrorsAreRaisedOnlyWhenReached) {
    // The element with the error is never reached when what precedes it fails everywhere.
    EXPECT_FALSE(RunRegex(u"x(a)\\2", u"yyy").found);
    EXPECT_FALSE(RunRegex(u"xa{-1}", u"yyy").found);
    EXPECT_FALSE(RunRegex(u"x[z-a]", u"yyy").found);
    // Even the doubled quantifier, an error of form, is noticed only when the search gets to it,
    // unlike an unclosed group or class.
    EXPECT_FALSE(RunRegex(u"xa**", u"yyy").found);
}

TEST(RegexEngineTest, NestingLimitBoundsRepetition) {
    // Each repetition of a quantified element costs two levels of the 1000.
    const RegexOutcome ok = RunRegex(u"\\d*", std::u16string(499, u'7'));
    // 499 repetitions cost 998 levels, which still fits. The greedy star must take the whole
    // subject, so the length shows that no repetition was dropped.
    ASSERT_TRUE(ok.found);
    EXPECT_EQ(ok.length, 499);
    try {
        // One digit more costs 1000 levels and leaves none for the rest of the match. The engine
        // must then raise an error and not settle for a shorter match.
        RunRegex(u"\\d*", std::u16string(500, u'7'));
        FAIL() << "500 repetitions must exceed the nesting limit";
    } catch (const HelperError& e) {
        EXPECT_EQ(e.number(), kRegexErrSyntax);
    }
    // A failed call leaves no result to read.
    RegexEngine engine;
    EXPECT_THROW(engine.RegExpr(std::u16string(600, u'7'), u"\\d*", 0), HelperError);
    // The first call on this engine ended in an error, so reading is refused just as after a
    // search without a match.
    EXPECT_THROW(engine.RegExprResult(kRegexWholeMatch), HelperError);
}

TEST(RegexEngineTest, SearchCountsStartPositionsInSixteenBits) {
    // The search tries every start up to one past the subject's end and counts them in a signed
    // 16-bit value: the step past start 32767 overflows, so 32,765 characters are the most a
    // subject without a match may hold.
    EXPECT_FALSE(RunRegex(u"b", std::u16string(32765, u'a')).found);
    // 32766 is the first length that fails: its last start is 32767, and the step past that does
    // not fit. 40000 lies well beyond it. Both are written as size_t so that the braced list has
    // one element type.
    for (const std::size_t length : {std::size_t{32766}, std::size_t{40000}}) {
        SCOPED_TRACE(length);
        try {
            RunRegex(u"b", std::u16string(length, u'a'));
            ADD_FAILURE() << "the search must overflow";
        } catch (const HelperError& e) {
            EXPECT_EQ(e.number(), kErrOverflow);
        }
    }
    // A match found before the count runs out is reported, however long the subject.
    const RegexOutcome last = RunRegex(u"b", std::u16string(32766, u'a') + u"b");
    ASSERT_TRUE(last.found);
    // The b stands at the highest start the counter can hold. The subject is longer than 32,765
    // characters, yet the search ends here without taking the step that would overflow.
    EXPECT_EQ(last.start, 32767);
    const RegexOutcome early = RunRegex(u"b", u"aab" + std::u16string(40000, u'a'));
    ASSERT_TRUE(early.found);
    EXPECT_EQ(early.start, 3);
}

// The steps share one engine and depend on their order: reading before any call, after a search
// without a match, after a match with a wrong selector, and after a call refused for its options.
TEST(RegexEngineTest, ResultReadingErrors) {
    RegexEngine engine;
    // Takes any callable, runs it once and compares the number and text of the error. The lambdas
    // passed in hold the engine by reference, so they see its state at that moment.
    auto expectError = [&](auto&& call, std::int32_t number, const std::u16string& text) {
        try {
            call();
            ADD_FAILURE() << "no error for " << Show(text);
        } catch (const HelperError& e) {
            EXPECT_EQ(e.number(), number);
            EXPECT_EQ(Show(e.description()), Show(text));
        }
    };
    expectError([&] { engine.RegExprResult(kRegexWholeMatch); }, kRegexErrNoMatch,
                u"Error in RegExpr.RegExprResult: No match on last call to RegExpr, or RegExpr "
                u"not called at all");
    // A completed search that finds nothing leaves the engine as unreadable as one never used.
    ASSERT_FALSE(engine.RegExpr(u"b", u"a", 0));
    std::int32_t start = 0;
    std::int32_t length = 0;
    expectError([&] { engine.RegExprIndex(kRegexWholeMatch, start, length); }, kRegexErrNoMatch,
                u"Error in RegExpr.RegExprIndex: No match on last call to RegExpr, or RegExpr not "
                u"called at all");

    ASSERT_TRUE(engine.RegExpr(u"a", u"(a)(b)?", 0));
    // Number 3 is within the range of selectors, but this pattern has two groups, so the message
    // differs from the one for an invalid value. Group 2 took no part and yet exists, so asking
    // for it would be no error.
    expectError([&] { engine.RegExprResult(3); }, kRegexErrArgument,
                u"Error in RegExpr.RegExprIndex: No match stored for regular sub-expression #3");
    // 32 is one past the largest possible group number, so it is refused whatever the pattern. The
    // text names RegExprIndex although RegExprResult was called.
    expectError([&] { engine.RegExprResult(32); }, kRegexErrArgument,
                u"Error in RegExpr.RegExprIndex: Invalid value, parameter ResultType = 32");
    expectError([&] { engine.RegExprResult(-4); }, kRegexErrArgument,
                u"Error in RegExpr.RegExprIndex: Invalid value, parameter ResultType = -4");

    // The options error comes before the reset: the previous result stays readable.
    EXPECT_THROW(engine.RegExpr(u"zz", u"z", reSingleLine | reMultiline), HelperError);
    // This "a" still comes from the (a)(b)? call. An error raised during matching, such as the
    // nesting limit, has the opposite effect and leaves nothing to read.
    EXPECT_EQ(engine.RegExprResult(1), RegexValue(std::u16string(u"a")));
}

TEST(RegexEngineTest, CodePageDecidesCharacterCodes) {
    // In a double-byte code page the escapes of codes 128 to 255 name single bytes, and \c of a
    // double-byte character is no control character.
    const auto gbk = AnsiCodePage::Open("GBK");
    // Has to be fatal, because the pointer is dereferenced on the next line.
    ASSERT_NE(gbk, nullptr);
    // The code page is declared before the engine and so is destroyed after it.
    RegexEngine engine(*gbk);
    EXPECT_TRUE(engine.RegExpr(u"\u20ac", u"\\x80", 0));
    // U+6BD4 takes two bytes in GBK, so it has no single character code from which \c could form a
    // control character.
    EXPECT_THROW(engine.RegExpr(u"a", u"\\c\u6bd4", 0), HelperError);
    // Windows-1252 maps 0x9C to the oe ligature.
    RegexEngine western;
    EXPECT_TRUE(western.RegExpr(u"\u0153", u"\\x9c", 0));
}

}  // namespace
}  // namespace pv::common
