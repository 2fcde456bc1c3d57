// Compares the engine with std::regex (ECMAScript) where both are defined to agree -- leftmost-
// first backtracking with the same order of trying for alternation and greedy and lazy
// quantifiers -- on generated patterns and subjects; and names each place where the engine
// differs on purpose.

#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

#include "pv/common/helper_error.h"
#include "pv/common/regex_engine.h"
#include "regex_test_support.h"

namespace pv::common {
namespace {

using testing::RegexOutcome;
using testing::RunRegex;

std::wstring Wide(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}
std::u16string Narrow16(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

RegexOutcome RunStd(const std::u16string& pattern, const std::u16string& subject) {
    const std::wregex re(Wide(pattern), std::regex_constants::ECMAScript);
    const std::wstring text = Wide(subject);
    std::wsmatch m;
    RegexOutcome outcome;
    outcome.found = std::regex_search(text, m, re);
    if (!outcome.found) {
        return outcome;
    }
    outcome.start = static_cast<std::int32_t>(m.position(0)) + 1;
    outcome.length = static_cast<std::int32_t>(m.length(0));
    for (std::size_t n = 1; n < m.size(); ++n) {
        if (m[n].matched) {
            outcome.groups.emplace_back(std::make_pair(static_cast<std::int32_t>(m.position(n)) + 1,
                                                       static_cast<std::int32_t>(m.length(n))));
        } else {
            outcome.groups.emplace_back(std::nullopt);
        }
    }
    return outcome;
}

// Generates patterns inside the common ground of both engines: no quantifier on an element that
// can match the empty text (the engine recurses there until its nesting limit, ECMAScript stops
// the loop), no capturing group inside a repeated group or a lookahead (ECMAScript resets those
// captures on every repetition), no back-references, no line breaks, and no anchors inside a
// lookahead (std::regex evaluates a lookahead on the rest of the subject alone and so loses the
// character before it, which ^, \b and \B need).
class PatternGenerator {
public:
    explicit PatternGenerator(std::uint32_t seed) : rng_(seed) {}

    struct Piece {
        std::string text;
        bool nullable;
    };

    Piece Alternation(int depth, bool captures, bool inLookahead = false) {
        Piece piece = Sequence(depth, captures, inLookahead);
        while (Chance(depth == 0 ? 25 : 20)) {
            const Piece more = Sequence(depth, captures, inLookahead);
            piece.text += "|" + more.text;
            piece.nullable = piece.nullable || more.nullable;
        }
        return piece;
    }

    std::string Subject() {
        static const char kAlphabet[] = "ab1 a";
        std::string text;
        const int length = Pick(9);
        for (int i = 0; i < length; ++i) {
            text.push_back(kAlphabet[Pick(5)]);
        }
        return text;
    }

private:
    bool Chance(int percent) { return Pick(100) < percent; }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }

    Piece Sequence(int depth, bool captures, bool inLookahead) {
        Piece piece{"", true};
        const int items = 1 + Pick(3);
        for (int i = 0; i < items; ++i) {
            const Piece item = Item(depth, captures, inLookahead);
            piece.text += item.text;
            piece.nullable = piece.nullable && item.nullable;
        }
        return piece;
    }

    Piece Item(int depth, bool captures, bool inLookahead) {
        const bool quantify = Chance(40);
        Piece atom = Atom(depth, captures, quantify, inLookahead);
        if (!quantify || atom.nullable) {
            return atom;
        }
        static const char* const kQuantifiers[] = {"*",      "+",      "?",     "*?",    "+?",
                                                   "??",     "{2}",    "{0,2}", "{1,3}", "{2,}",
                                                   "{0,2}?", "{1,3}?", "{2,}?", "{,1}"};
        const std::string q = kQuantifiers[Pick(14)];
        // {,1} is the engine's "0 to 1"; ECMAScript spells it {0,1}.
        atom.text += q;
        atom.nullable = q[0] != '+' && q != "{2}" && q != "{1,3}" && q != "{2,}" && q != "{1,3}?" &&
                        q != "{2,}?";
        return atom;
    }

    Piece Atom(int depth, bool captures, bool quantified, bool inLookahead) {
        int kind = Pick(depth >= 3 ? 9 : 14);
        if (inLookahead && (kind == 6 || kind == 7)) {
            kind = 0;
        }
        switch (kind) {
            case 0:
            case 1:
                return {std::string(1, "ab"[Pick(2)]), false};
            case 2:
                return {".", false};
            case 3: {
                static const char* const kClasses[] = {"[ab]", "[^a]", "[a-b]", "[ 1]", "[^ab1]"};
                return {kClasses[Pick(5)], false};
            }
            case 4:
                return {"\\d", false};
            case 5:
                return {Pick(2) == 0 ? "\\w" : "\\s", false};
            case 6:
                return {Pick(2) == 0 ? "^" : "$", true};
            case 7:
                return {Pick(2) == 0 ? "\\b" : "\\B", true};
            case 8:
                return {"1", false};
            case 9:
            case 10: {
                // A capturing group may itself be repeated, but holds no capturing group then.
                const bool capture = captures && Chance(70);
                const Piece inner = Alternation(depth + 1, captures && !quantified, inLookahead);
                return {(capture ? "(" : "(?:") + inner.text + ")", inner.nullable};
            }
            case 11: {
                const Piece inner = Alternation(depth + 1, false, inLookahead);
                return {"(?:" + inner.text + ")", inner.nullable};
            }
            default: {
                const Piece inner = Alternation(depth + 1, false, true);
                return {(Pick(2) == 0 ? "(?=" : "(?!") + inner.text + ")", true};
            }
        }
    }

    std::mt19937 rng_;
};

std::string EcmaSpelling(std::string pattern) {
    for (std::size_t at = pattern.find("{,1}"); at != std::string::npos;
         at = pattern.find("{,1}", at)) {
        pattern.replace(at, 4, "{0,1}");
    }
    return pattern;
}

TEST(RegexEcmaScriptComparison, GeneratedPatternsAgree) {
    PatternGenerator generator(20260517);
    // How varied the compared outcomes were, so a generator gone flat cannot pass unnoticed.
    int nonEmptyMatches = 0;
    int capturesTakingPart = 0;
    int misses = 0;
    for (int p = 0; p < 1500; ++p) {
        const std::string pattern = generator.Alternation(0, true).text;
        for (int s = 0; s < 6; ++s) {
            const std::string subject = generator.Subject();
            SCOPED_TRACE("pattern '" + pattern + "' on '" + subject + "'");
            RegexOutcome ours;
            ASSERT_NO_THROW(ours = RunRegex(Narrow16(pattern), Narrow16(subject)));
            const RegexOutcome theirs = RunStd(Narrow16(EcmaSpelling(pattern)), Narrow16(subject));
            ASSERT_EQ(ours.found, theirs.found);
            if (ours.found) {
                ASSERT_EQ(ours.start, theirs.start);
                ASSERT_EQ(ours.length, theirs.length);
                ASSERT_EQ(ours.groups, theirs.groups);
                nonEmptyMatches += ours.length > 0;
                for (const auto& group : ours.groups) {
                    capturesTakingPart += group.has_value();
                }
            } else {
                ++misses;
            }
        }
    }
    EXPECT_GT(nonEmptyMatches, 1000);
    EXPECT_GT(capturesTakingPart, 300);
    EXPECT_GT(misses, 1000);
}

// Each row: a pattern and subject on which the engine gives its own result on purpose, with
// what ECMAScript gives instead.
struct Difference {
    const char* why;
    std::u16string pattern;
    std::u16string subject;
    bool oursFound;
    std::int32_t oursStart;
    std::int32_t oursLength;
};

TEST(RegexEcmaScriptComparison, NamedDifferences) {
    const std::vector<Difference> rows = {
        {"\\n is the pair CR LF, not a lone line feed", u"a\\n", u"a\n", false, 0, 0},
        {"the full stop matches a lone CR", u"a.", u"a\rb", true, 1, 2},
        {"$ also matches before a final CR LF", u"a$", u"a\r\n", true, 1, 1},
        {"\\w includes U+0080 and U+F8F8", u"\\w", u"\u0080", true, 1, 1},
        {"a brace without a closing brace is literal", u"a{2", u"a{2", true, 1, 3},
        {"\\x without a hexadecimal digit is the letter x", u"\\xq", u"xq", true, 1, 2},
    };
    for (const Difference& row : rows) {
        SCOPED_TRACE(row.why);
        const RegexOutcome ours = RunRegex(row.pattern, row.subject);
        ASSERT_EQ(ours.found, row.oursFound);
        if (ours.found) {
            EXPECT_EQ(ours.start, row.oursStart);
            EXPECT_EQ(ours.length, row.oursLength);
        }
        bool same = false;
        try {
            const RegexOutcome theirs = RunStd(row.pattern, row.subject);
            same = theirs.found == ours.found &&
                   (!ours.found || (theirs.start == ours.start && theirs.length == ours.length));
        } catch (const std::regex_error&) {
            same = false;  // not even a valid ECMAScript pattern
        }
        EXPECT_FALSE(same) << "ECMAScript gives the same result here";
    }

    // A repeated element that can match the empty text ends in the nesting limit, where
    // ECMAScript stops the loop.
    EXPECT_TRUE(RunStd(u"(a*)*b", u"b").found);
    EXPECT_THROW(RunRegex(u"(a*)*b", u"b"), HelperError);
}

}  // namespace
}  // namespace pv::common
