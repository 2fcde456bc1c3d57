#include "pv/common/regex_engine.h"

#include <algorithm>
#include <string>

#include "pv/common/helper_error.h"
#include "regex_pattern.h"
#include "text_case.h"
#include "val_number.h"

namespace pv::common {

using regex_detail::FindTopLevelBar;
using regex_detail::IsMarker;
using regex_detail::kNone;

namespace {

constexpr std::int32_t kMaxStartPosition = 32767;  // the search counts start positions in 16 bits
constexpr std::u16string_view kCrLf = u"\r\n";
constexpr std::u16string_view kWordClassMembers = u"a-zA-Z0-9_\u0080\uF8F8";

std::u16string Number16(std::int64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

[[noreturn]] void RaiseOverflow() {
    throw HelperError(kErrOverflow, ProgramBaseName() + ".RegExpr", u"Overflow");
}

// Reads a count of a brace quantifier as a whole number (fraction rounded half to even); the
// count must fit a signed 16-bit value.
std::int16_t ReadCount(std::u16string_view text) {
    const double whole = detail::RoundHalfEven(detail::ValNumber(text, true));
    if (!(whole >= -32768 && whole <= 32767)) {
        RaiseOverflow();
    }
    return static_cast<std::int16_t>(whole);
}

std::u16string Repeat(std::u16string_view text, std::size_t count) {
    std::u16string out;
    out.reserve(text.size() * count);
    for (std::size_t i = 0; i < count; ++i) {
        out += text;
    }
    return out;
}

// The members text of a bracket expression as shown in an error: characters of code 1 to 31
// that do not follow a backslash left out.
std::u16string MembersForDisplay(std::u16string_view members) {
    std::u16string out;
    for (std::size_t i = 0; i < members.size(); ++i) {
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

RegexEngine::RegexEngine(const AnsiCodePage& codePage) : codePage_(codePage) {}

void RegexEngine::Raise(std::int32_t number, std::string_view procedure,
                        std::u16string_view text) const {
    regex_detail::RaiseRegexError(number, procedure, text);
}

bool RegexEngine::RegExpr(std::u16string text, std::u16string pattern, std::int32_t options) {
    if ((options & reSingleLine) != 0 && (options & reMultiline) != 0) {
        Raise(kRegexErrArgument, "RegExpr",
              u"Cannot specify both reSingleLine and reMultiline at the same time.");
    }
    lastMatched_ = false;
    matchStart_ = 0;
    matchEnd_ = 0;
    slots_.fill(Slot{});
    savedSlots_.clear();
    subExpressionCount_ = 0;
    depth_ = 0;
    options_ = options;
    subject_ = std::move(text);

    std::int16_t count = 0;
    const std::u16string prepared =
        regex_detail::ProcessParentheses(regex_detail::ExpandEspaces(pattern, codePage_), count);
    subExpressionCount_ = count;

    const std::size_t length = subject_.size();
    for (std::size_t start = 1; start <= length + 1; ++start) {
        std::size_t pos = start - 1;
        if (DoRegExpr(pos, prepared)) {
            matchStart_ = static_cast<std::int32_t>(start);
            matchEnd_ = static_cast<std::int32_t>(pos);
            lastMatched_ = true;
            return true;
        }
        if (start >= static_cast<std::size_t>(kMaxStartPosition)) {
            RaiseOverflow();
        }
    }
    return false;
}

bool RegexEngine::TryPattern(std::size_t& pos, std::u16string_view pattern) {
    std::size_t copy = pos;
    if (DoRegExpr(copy, pattern)) {
        pos = copy;
        return true;
    }
    return false;
}

bool RegexEngine::DoRegExpr(std::size_t& pos, std::u16string_view pattern) {
    if (pattern.empty()) {
        return true;
    }
    if (++depth_ > kRegexMaxDepth) {
        Raise(kRegexErrSyntax, "DoRegExpr",
              u"Maximum number of iterations exceeded. Possibly an infinite loop.");
    }
    bool ok = false;
    const std::size_t bar = FindTopLevelBar(pattern);
    if (bar != kNone) {
        ok = TryPattern(pos, pattern.substr(0, bar)) || TryPattern(pos, pattern.substr(bar + 1));
    } else {
        // Captures made on a path that fails are given back.
        const std::size_t count = static_cast<std::size_t>(subExpressionCount_);
        const std::size_t mark = savedSlots_.size();
        if (count > 0) {
            savedSlots_.insert(savedSlots_.end(), slots_.begin() + 1, slots_.begin() + 1 + count);
        }
        const regex_detail::NextElement next = regex_detail::GetNextRegExpr(pattern);
        if (next.quantifier.empty()) {
            ok = TryElement(pos, next.element, next.rest);
        } else {
            ok = TryQuantified(pos, next.element, next.quantifier, next.rest, pattern);
        }
        if (!ok && count > 0) {
            std::copy(savedSlots_.begin() + static_cast<std::ptrdiff_t>(mark),
                      savedSlots_.begin() + static_cast<std::ptrdiff_t>(mark + count),
                      slots_.begin() + 1);
        }
        savedSlots_.resize(mark);
    }
    --depth_;
    return ok;
}

bool RegexEngine::TryQuantified(std::size_t& pos, std::u16string_view element,
                                std::u16string_view quantifier, std::u16string_view rest,
                                std::u16string_view pattern) {
    auto withElement = [&](std::u16string_view star) {
        std::u16string text;
        text.reserve(element.size() * 2 + star.size() + rest.size());
        text += element;
        text += element;
        text += star;
        text += rest;
        return text;
    };
    auto elementThenRest = [&] {
        std::u16string text(element);
        text += rest;
        return text;
    };
    if (quantifier == u"*") {
        return TryPattern(pos, withElement(u"*")) || TryPattern(pos, rest);
    }
    if (quantifier == u"*?") {
        return TryPattern(pos, rest) || TryPattern(pos, withElement(u"*?"));
    }
    if (quantifier == u"+") {
        return TryPattern(pos, withElement(u"*"));
    }
    if (quantifier == u"+?") {
        return TryPattern(pos, withElement(u"*?"));
    }
    if (quantifier == u"?") {
        return TryPattern(pos, elementThenRest()) || TryPattern(pos, rest);
    }
    if (quantifier == u"??") {
        return TryPattern(pos, rest) || TryPattern(pos, elementThenRest());
    }
    if (quantifier.front() == u'{') {
        return TryBraces(pos, element, quantifier, rest);
    }
    std::u16string text = u"Internal error in function RegEx.DoRegExpr(\"";
    text += std::u16string_view(subject_).substr(pos);
    text += u"\", \"";
    text += pattern;
    text += u"\")";
    Raise(kRegexErrInternal, "DoRegExpr", text);
}

bool RegexEngine::TryBraces(std::size_t& pos, std::u16string_view element,
                            std::u16string_view quantifier, std::u16string_view rest) {
    const bool lazy = quantifier.back() == u'?';
    const std::u16string_view braces =
        lazy ? quantifier.substr(0, quantifier.size() - 1) : quantifier;
    if (braces.size() < 2 || braces.front() != u'{' || braces.back() != u'}') {
        Raise(kRegexErrCount, "DoRegExpr",
              u"Syntax error in regular expression " + std::u16string(braces) +
                  u". Expected: {Lower_limit, Upper_limit}");
    }
    const std::u16string_view inner = braces.substr(1, braces.size() - 2);
    const std::size_t comma = inner.find(u',');
    const std::int16_t lower = ReadCount(inner);
    if (!inner.empty() && inner.back() == u',') {
        // {n,}: n copies, then the element under * (*? when lazy)
        if (lower < 0) {
            Raise(kRegexErrCount, "DoRegExpr",
                  u"Count is less than zero in regular expression " + std::u16string(braces));
        }
        std::u16string text = Repeat(element, static_cast<std::size_t>(lower) + 1);
        text += lazy ? u"*?" : u"*";
        text += rest;
        return TryPattern(pos, text);
    }
    std::int16_t upper = lower;
    if (comma != kNone) {
        upper = ReadCount(inner.substr(comma + 1));
        if (upper < lower) {
            Raise(kRegexErrCount, "DoRegExpr",
                  u"Upper limit is less than lower limit in regular expression " +
                      std::u16string(braces));
        }
        if (lower < 0 || upper < 0) {
            Raise(kRegexErrCount, "DoRegExpr",
                  u"Upper or lower limit is less than zero in regular expression " +
                      std::u16string(braces));
        }
    } else if (lower < 0) {
        Raise(kRegexErrCount, "DoRegExpr",
              u"Count is less than zero in regular expression " + std::u16string(braces));
    }
    if (upper == 0) {
        return false;  // {0} and {0,0} match nothing, not even the empty text
    }
    // n copies of the element, then m - n nested optional plain groups: a{2,4} is aa(a(a)?)?
    const std::size_t optional = static_cast<std::size_t>(upper - lower);
    const std::u16string_view mark = lazy ? u"??" : u"?";
    std::u16string text = Repeat(element, static_cast<std::size_t>(lower));
    std::u16string open = u"(";
    open += element;
    std::u16string close = u")";
    close += mark;
    text += Repeat(open, optional);
    text += Repeat(close, optional);
    text += rest;
    return TryPattern(pos, text);
}

bool RegexEngine::TryElement(std::size_t& pos, std::u16string_view element,
                             std::u16string_view rest) {
    const char16_t first = element.front();
    if (element.size() >= 4 && (element.starts_with(u"(?=") || element.starts_with(u"(?!"))) {
        std::size_t probe = pos;
        bool outcome = DoRegExpr(probe, element.substr(3, element.size() - 4));
        if (element[2] == u'!') {
            outcome = !outcome;
        }
        return outcome && TryPattern(pos, rest);
    }
    if (first == u'(' && element.size() >= 2 && element.back() == u')') {
        std::u16string_view body = element.substr(1, element.size() - 2);
        std::u16string_view head;
        std::u16string_view tail;
        if (body.size() >= 2 && IsMarker(body.front()) && IsMarker(body.back())) {
            head = body.substr(0, 1);
            tail = body.substr(body.size() - 1);
            body = body.substr(1, body.size() - 2);
        }
        for (;;) {
            const std::size_t bar = FindTopLevelBar(body);
            const std::u16string_view alternative = bar == kNone ? body : body.substr(0, bar);
            std::u16string text;
            text.reserve(head.size() + alternative.size() + tail.size() + rest.size());
            text += head;
            text += alternative;
            text += tail;
            text += rest;
            if (TryPattern(pos, text)) {
                return true;
            }
            if (bar == kNone) {
                return false;
            }
            body = body.substr(bar + 1);
        }
    }
    std::size_t consumed = 0;
    if (first == u'[' && element.size() >= 2 && element.back() == u']') {
        if (!MatchSquareBrackets(pos, element, consumed)) {
            return false;
        }
    } else if (element.size() == 1 && IsMarker(first)) {
        RecordMarker(pos, first);
    } else if (!MatchAtom(pos, element, consumed)) {
        return false;
    }
    std::size_t after = pos + consumed;
    if (DoRegExpr(after, rest)) {
        pos = after;
        return true;
    }
    return false;
}

void RegexEngine::RecordMarker(std::size_t pos, char16_t marker) {
    Slot& slot = slots_[marker];
    const auto position = static_cast<std::int32_t>(pos + 1);
    if (slot.openDepth != 0 && !slot.matched) {
        slot.matched = true;
        slot.end = position - 1;
        slot.closeDepth = depth_;
    } else {
        slot.openDepth = depth_;
        slot.matched = false;
        slot.start = position;
    }
}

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
                return pos == 0 || ((options_ & reMultiline) != 0 && pos >= 2 &&
                                    subject_.compare(pos - 2, 2, kCrLf) == 0);
            case u'$':
                if (rest.empty()) {
                    return true;
                }
                return (options_ & reMultiline) != 0 ? rest.starts_with(kCrLf) : rest == kCrLf;
            case u'.':
                consumed = 1;
                if ((options_ & reSingleLine) != 0) {
                    return !rest.empty();
                }
                if (rest.empty() || rest.starts_with(kCrLf)) {
                    return false;
                }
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
    if (x >= u'1' && x <= u'9') {
        const int group = x - u'0';
        if (group > subExpressionCount_) {
            Raise(
                kRegexErrSyntax, "MatchAtom",
                u"Not so many sub-expressions in this regular expression: " + std::u16string(atom));
        }
        const Slot& slot = slots_[static_cast<std::size_t>(group)];
        if (!slot.matched) {
            return false;
        }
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
                boundary = headIsWord;
            } else {
                boundary = IsWordChar(subject_[pos - 1]) != headIsWord;
            }
            return x == u'b' ? boundary : !boundary;
        }
        default:
            consumed = 1;
            return !rest.empty() && same(rest.front(), x);
    }
}

bool RegexEngine::IsWordChar(char16_t ch) const {
    const bool ignoreCase = (options_ & reIgnoreCase) != 0;
    const char16_t c1 = ignoreCase ? detail::LowerChar(ch) : ch;
    std::u16string c2{c1, u' '};
    bool two = false;
    return MatchMembers(kWordClassMembers, c1, c2, two);
}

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
        if (next < members.size() && members[next] == u'-' && next + 1 < members.size()) {
            // a range: its end is the character after the hyphen, or an escaped character
            std::size_t after = next + 1;
            if (members[after] == u'\\' && after + 1 < members.size()) {
                after = ReadMember(members, after, last);
            } else {
                last.assign(1, members[after]);
                ++after;
            }
            if (member.size() != 1 || last.size() != 1) {
                Raise(kRegexErrCount, "MatchSquareBrackets",
                      u"Range start or end longer than 1 character: [" +
                          MembersForDisplay(members) + u"]");
            }
            if (ignoreCase) {
                last = detail::LowerText(last);
            }
            if (member.front() > last.front()) {
                Raise(kRegexErrCount, "MatchSquareBrackets",
                      u"Invalid range in regular expression [" + std::u16string(members) + u"]");
            }
            if (member.front() <= c1 && c1 <= last.front()) {
                return true;
            }
            i = after;
            continue;
        }
        if (member.size() == 1) {
            if (member.front() == c1) {
                return true;
            }
        } else if (member.size() == 2) {
            if (member == c2) {
                matchedTwo = true;
                return true;
            }
        } else {
            Raise(kRegexErrInternal, "MatchSquareBrackets",
                  u"Internal error: Char1 too long (" +
                      Number16(static_cast<std::int64_t>(member.size())) + u")");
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
    if (rest.empty()) {
        return false;
    }
    const bool ignoreCase = (options_ & reIgnoreCase) != 0;
    std::u16string c2 =
        rest.size() >= 2 ? std::u16string(rest.substr(0, 2)) : std::u16string{rest.front(), u' '};
    if (ignoreCase) {
        c2 = detail::LowerText(c2);
    }
    bool matchedTwo = false;
    const bool matched = MatchMembers(members, c2.front(), c2, matchedTwo);
    consumed = (matched && matchedTwo && !negated) ? 2 : 1;
    return matched != negated;
}

void RegexEngine::RegExprIndex(std::int32_t resultType, std::int32_t& start,
                               std::int32_t& length) const {
    if (!lastMatched_) {
        Raise(kRegexErrNoMatch, "RegExprIndex",
              u"No match on last call to RegExpr, or RegExpr not called at all");
    }
    switch (resultType) {
        case kRegexTextBefore:
            start = 1;
            length = matchStart_ - 1;
            return;
        case kRegexWholeMatch:
            start = matchStart_;
            length = matchEnd_ - matchStart_ + 1;
            return;
        case kRegexTextAfter:
            start = matchEnd_ + 1;
            length = static_cast<std::int32_t>(subject_.size()) - matchEnd_;
            return;
        case kRegexGroupCount:
            start = subExpressionCount_;
            length = subExpressionCount_;
            return;
        default:
            break;
    }
    if (resultType >= 1 && resultType <= subExpressionCount_) {
        const Slot& slot = slots_[static_cast<std::size_t>(resultType)];
        if (slot.matched) {
            start = slot.start;
            length = slot.end - slot.start + 1;
        } else {
            start = 0;
            length = 0;
        }
        return;
    }
    if (resultType > subExpressionCount_ && resultType <= 31) {
        Raise(kRegexErrArgument, "RegExprIndex",
              u"No match stored for regular sub-expression #" + Number16(resultType));
    }
    Raise(kRegexErrArgument, "RegExprIndex",
          u"Invalid value, parameter ResultType = " + Number16(resultType));
}

RegexValue RegexEngine::RegExprResult(std::int32_t resultType) const {
    if (!lastMatched_) {
        Raise(kRegexErrNoMatch, "RegExprResult",
              u"No match on last call to RegExpr, or RegExpr not called at all");
    }
    std::int32_t start = 0;
    std::int32_t length = 0;
    RegExprIndex(resultType, start, length);
    if (start <= 0) {
        return std::monostate{};
    }
    if (resultType == kRegexGroupCount) {
        return subExpressionCount_;
    }
    return subject_.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(length));
}

bool RegexFullMatch(std::u16string text, std::u16string pattern) {
    RegexEngine engine;
    if (!engine.RegExpr(text, std::move(pattern), 0)) {
        return false;
    }
    const RegexValue whole = engine.RegExprResult(kRegexWholeMatch);
    const auto* matched = std::get_if<std::u16string>(&whole);
    return matched != nullptr && *matched == text;
}

}  // namespace pv::common
