// Atoms and bracket expressions: what one element matches at the front of the remaining
// subject.

#include <string>

#include "pv/common/regex_engine.h"
#include "regex_classes.h"
#include "regex_pattern.h"
#include "text_case.h"

namespace pv::common {

using regex_detail::IsMarker;
using regex_detail::kCrLf;

namespace {

// The members text of a bracket expression as shown in an error: characters of code 1 to 31
// that do not follow a backslash left out.
std::u16string MembersForDisplay(std::u16string_view members) {
    std::u16string out;
    for (std::size_t i = 0; i < members.size(); ++i) {
        // The backslash and its character are copied as a pair, so the second is not tested as a
        // marker. A lone backslash at the end is copied by itself, since substr stops at the end.
        if (members[i] == u'\\') {
            out += members.substr(i, 2);
            ++i;
        } else if (!IsMarker(members[i])) {
            out.push_back(members[i]);
        }
    }
    return out;
}

// One member of a bracket expression at index i: a character, or a backslash and a character
// (an escaped n or N is the pair CR LF). Returns the index after it.
std::size_t ReadMember(std::u16string_view members, std::size_t i, std::u16string& member) {
    if (members[i] == u'\\' && i + 1 < members.size()) {
        const char16_t escaped = members[i + 1];
        member = (escaped == u'n' || escaped == u'N') ? std::u16string(kCrLf)
                                                      : std::u16string(1, escaped);
        return i + 2;
    }
    member.assign(1, members[i]);
    return i + 1;
}

}  // namespace

// Tests one atom at pos, a 0-based offset no greater than the subject's length. consumed has a
// meaning only when the result is true; it stays 0 for atoms that test a position, so the caller
// goes on from the same place.
bool RegexEngine::MatchAtom(std::size_t pos, std::u16string_view atom,
                            std::size_t& consumed) const {
    const std::u16string_view rest = std::u16string_view(subject_).substr(pos);
    const bool ignoreCase = (options_ & reIgnoreCase) != 0;
    auto same = [&](char16_t a, char16_t b) {
        return ignoreCase ? detail::LowerChar(a) == detail::LowerChar(b) : a == b;
    };
    consumed = 0;
    if (atom.size() == 1) {
        const char16_t ch = atom.front();
        if (IsMarker(ch)) {
            return true;
        }
        switch (ch) {
            case u'^':
                // In multiline mode a line starts only after a full CR LF. In "a\r\nb" that is pos
                // 3, where the two characters before it are the pair; a lone LF starts no line.
                return pos == 0 || ((options_ & reMultiline) != 0 && pos >= 2 &&
                                    subject_.compare(pos - 2, 2, kCrLf) == 0);
            case u'$':
                if (rest.empty()) {
                    return true;
                }
                // Without multiline, a single CR LF that ends the subject may still follow; with
                // it, any CR LF will do. The pair itself is not consumed.
                return (options_ & reMultiline) != 0 ? rest.starts_with(kCrLf) : rest == kCrLf;
            case u'.':
                consumed = 1;
                if ((options_ & reSingleLine) != 0) {
                    return !rest.empty();
                }
                if (rest.empty() || rest.starts_with(kCrLf)) {
                    return false;
                }
                // The dot must not match the second half of a line break either. In "a\r\nb" it
                // fails at pos 1 through the test above and at pos 2 through this one, yet a lone
                // CR or LF is matched.
                return !(rest.front() == u'\n' && pos >= 1 && subject_[pos - 1] == u'\r');
            case u'\\':
                // a backslash at the very end of the pattern: an empty character, found only at
                // the end of the subject
                return rest.empty();
            default:
                consumed = 1;
                return !rest.empty() && same(rest.front(), ch);
        }
    }
    const char16_t x = atom[1];
    // Longer atoms are a backslash and a character. A digit from 1 to 9 refers back to a group, so
    // groups above 9 cannot be named this way.
    if (x >= u'1' && x <= u'9') {
        const int group = x - u'0';
        if (group > subExpressionCount_) {
            Raise(
                kRegexErrSyntax, "MatchAtom",
                u"Not so many sub-expressions in this regular expression: " + std::u16string(atom));
        }
        const Slot& slot = slots_[static_cast<std::size_t>(group)];
        // A group that is still open or took no part has no text to compare, so the reference
        // fails instead of matching the empty text.
        if (!slot.matched) {
            return false;
        }
        // Slots hold 1-based positions with an inclusive end: start 2 and end 3 in "abc" give
        // substr(1, 2), "bc". An empty capture has its end one below its start, which gives length
        // 0.
        const std::u16string_view captured = std::u16string_view(subject_).substr(
            static_cast<std::size_t>(slot.start - 1),
            static_cast<std::size_t>(slot.end - slot.start + 1));
        if (rest.size() < captured.size()) {
            return false;
        }
        for (std::size_t i = 0; i < captured.size(); ++i) {
            if (!same(rest[i], captured[i])) {
                return false;
            }
        }
        consumed = captured.size();
        return true;
    }
    switch (x) {
        case u'A':
            return pos == 0;
        case u'Z':
            return rest.empty() || rest == kCrLf;
        case u'n':
            consumed = 2;
            return rest.starts_with(kCrLf);
        case u'b':
        case u'B': {
            bool boundary = false;
            const bool headIsWord = !rest.empty() && IsWordChar(rest.front());
            if (pos == 0) {
                // The subject's edges count as non-word characters. In "ab", \b holds at pos 0 and
                // pos 2 but not at pos 1.
                boundary = headIsWord;
            } else {
                boundary = IsWordChar(subject_[pos - 1]) != headIsWord;
            }
            return x == u'b' ? boundary : !boundary;
        }
        default:
            // Other escaped characters stand for themselves, so \. matches a period only.
            consumed = 1;
            return !rest.empty() && same(rest.front(), x);
    }
}

bool RegexEngine::IsWordChar(char16_t ch) const {
    const bool ignoreCase = (options_ & reIgnoreCase) != 0;
    const char16_t c1 = ignoreCase ? detail::LowerChar(ch) : ch;
    // MatchMembers wants two characters. The word class has no pair among its members, so the
    // blank is mere padding and two stays false.
    std::u16string c2{c1, u' '};
    bool two = false;
    return MatchMembers(regex_detail::kWordMembers, c1, c2, two);
}

// Tries the members from left to right and stops at the first hit, so a malformed range raises
// only if nothing before it matched. Under reIgnoreCase the members are lowered here, but c1 and
// c2 must arrive already lowered by the caller.
bool RegexEngine::MatchMembers(std::u16string_view members, char16_t c1, std::u16string_view c2,
                               bool& matchedTwo) const {
    const bool ignoreCase = (options_ & reIgnoreCase) != 0;
    matchedTwo = false;
    std::u16string member;
    std::u16string last;
    std::size_t i = 0;
    while (i < members.size()) {
        std::size_t next = ReadMember(members, i, member);
        if (ignoreCase) {
            member = detail::LowerText(member);
        }
        // A hyphen forms a range only with a member on both sides. In "a-" it is the last
        // character and is read as a literal member on the next pass.
        if (next < members.size() && members[next] == u'-' && next + 1 < members.size()) {
            // a range: its end is the character after the hyphen, or an escaped character
            std::size_t after = next + 1;
            if (members[after] == u'\\' && after + 1 < members.size()) {
                after = ReadMember(members, after, last);
            } else {
                last.assign(1, members[after]);
                ++after;
            }
            // An escaped n is two characters, CR LF, and so cannot be either end of a range.
            if (member.size() != 1 || last.size() != 1) {
                Raise(kRegexErrCount, "MatchSquareBrackets",
                      u"Range start or end longer than 1 character: [" +
                          MembersForDisplay(members) + u"]");
            }
            if (ignoreCase) {
                last = detail::LowerText(last);
            }
            // The order is tested after lowering, so it is the lowered characters that must
            // ascend.
            if (member.front() > last.front()) {
                Raise(kRegexErrCount, "MatchSquareBrackets",
                      u"Invalid range in regular expression [" + std::u16string(members) + u"]");
            }
            if (member.front() <= c1 && c1 <= last.front()) {
                return true;
            }
            // Reading goes on behind the range's end, so in "a-z-9" the second hyphen is a plain
            // member and not the start of another range.
            i = after;
            continue;
        }
        if (member.size() == 1) {
            if (member.front() == c1) {
                return true;
            }
        } else if (member.size() == 2) {
            // Only the escaped n gives a two-character member; the flag tells the caller to
            // consume both characters.
            if (member == c2) {
                matchedTwo = true;
                return true;
            }
        } else {
            Raise(kRegexErrInternal, "MatchSquareBrackets",
                  u"Internal error: Char1 too long (" +
                      regex_detail::DecimalText(static_cast<std::int64_t>(member.size())) + u")");
        }
        i = next;
    }
    return false;
}

bool RegexEngine::MatchSquareBrackets(std::size_t pos, std::u16string_view expression,
                                      std::size_t& consumed) const {
    std::u16string_view members = expression.substr(1, expression.size() - 2);
    const bool negated = !members.empty() && members.front() == u'^';
    if (negated) {
        members.remove_prefix(1);
    }
    const std::u16string_view rest = std::u16string_view(subject_).substr(pos);
    // A bracket needs a character to consume, so even a negated one fails at the end of the
    // subject.
    if (rest.empty()) {
        return false;
    }
    const bool ignoreCase = (options_ & reIgnoreCase) != 0;
    // The last character is padded with a blank, so the pair cannot equal CR LF there.
    std::u16string c2 =
        rest.size() >= 2 ? std::u16string(rest.substr(0, 2)) : std::u16string{rest.front(), u' '};
    if (ignoreCase) {
        c2 = detail::LowerText(c2);
    }
    bool matchedTwo = false;
    const bool matched = MatchMembers(members, c2.front(), c2, matchedTwo);
    // Two characters are taken only when a positive bracket matched the CR LF pair. A negated
    // bracket that succeeds takes one.
    consumed = (matched && matchedTwo && !negated) ? 2 : 1;
    return matched != negated;
}

}  // namespace pv::common
