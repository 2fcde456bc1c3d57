// The matcher: tries one element at the front of the remaining subject in each call and hands
// the rest of the pattern to the next call; quantifiers are expanded into repeated and optional
// copies of their element in the order of trying.

#include <algorithm>
#include <string>

#include "pv/common/regex_engine.h"
#include "regex_pattern.h"
#include "val_number.h"

namespace pv::common {

using regex_detail::FindTopLevelBar;
using regex_detail::IsMarker;
using regex_detail::kNone;

namespace {

// Reads a count of a brace quantifier as a whole number (fraction rounded half to even); the
// count must fit a signed 16-bit value.
std::int16_t ReadCount(std::u16string_view text) {
    const double whole = detail::RoundHalfEven(detail::ValNumber(text, true));
    // The negated form also catches a NaN, for which both comparisons are false. The test must
    // come before the cast, which is undefined for values out of range.
    if (!(whole >= -32768 && whole <= 32767)) {
        regex_detail::RaiseRegexOverflow();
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

}  // namespace

// Moves pos only on success, so a caller can try one pattern after another from the same place.
bool RegexEngine::TryPattern(std::size_t& pos, std::u16string_view pattern) {
    std::size_t copy = pos;
    if (DoRegExpr(copy, pattern)) {
        pos = copy;
        return true;
    }
    return false;
}

// Matches the whole pattern at pos and moves pos behind the match. An empty pattern is the end of
// the recursion: every element before it has matched, so the result is true.
bool RegexEngine::DoRegExpr(std::size_t& pos, std::u16string_view pattern) {
    if (pattern.empty()) {
        return true;
    }
    // depth_ counts nested calls. An element that matches without consuming anything would
    // otherwise recurse without end under a star.
    if (++depth_ > kRegexMaxDepth) {
        Raise(kRegexErrSyntax, "DoRegExpr",
              u"Maximum number of iterations exceeded. Possibly an infinite loop.");
    }
    bool ok = false;
    const std::size_t bar = FindTopLevelBar(pattern);
    if (bar != kNone) {
        // The left alternative wins even if a later one would match more. Further bars are split
        // when the right part comes back through this method, and each branch saves its own
        // captures.
        ok = TryPattern(pos, pattern.substr(0, bar)) || TryPattern(pos, pattern.substr(bar + 1));
    } else {
        // Captures made on a path that fails are given back.
        const std::size_t count = static_cast<std::size_t>(subExpressionCount_);
        // savedSlots_ serves as a stack shared by the nested calls. mark is an index and not an
        // iterator, because deeper calls may grow the vector and move its storage. Slot 0 belongs
        // to no group and is left out.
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
        // Popping back to mark on success and failure alike keeps the callers' saved slots at
        // their places.
        savedSlots_.resize(mark);
    }
    --depth_;
    return ok;
}

bool RegexEngine::TryQuantified(std::size_t& pos, std::u16string_view element,
                                std::u16string_view quantifier, std::u16string_view rest,
                                std::u16string_view pattern) {
    // Builds the pattern for one more repetition: a*b becomes aa*b, where the first a must match
    // now and the second stays under the star. The text only has to live until TryPattern returns,
    // which a temporary does.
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
        // Greedy forms try the longer expansion first and the lazy forms below try the rest first;
        // swapping the two operands would swap the meaning. Backtracking comes from the second
        // operand running when the first fails.
        return TryPattern(pos, withElement(u"*")) || TryPattern(pos, rest);
    }
    if (quantifier == u"*?") {
        return TryPattern(pos, rest) || TryPattern(pos, withElement(u"*?"));
    }
    if (quantifier == u"+") {
        // There is no second try with the rest alone, since + demands at least one repetition.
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

// Rewrites a counted quantifier into plain copies of the element and matches that text. The limits
// are checked each time the matcher gets here, so a bad count raises only once the elements before
// it have matched.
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
    // The lower limit is read from the whole text between the braces, the upper one only from what
    // follows the comma.
    const std::int16_t lower = ReadCount(inner);
    if (!inner.empty() && inner.back() == u',') {
        // {n,}: n copies, then the element under * (*? when lazy)
        if (lower < 0) {
            Raise(kRegexErrCount, "DoRegExpr",
                  u"Count is less than zero in regular expression " + std::u16string(braces));
        }
        // The extra copy is the one the star governs: a{2,} becomes aaa*, and a{0,} becomes a*.
        std::u16string text = Repeat(element, static_cast<std::size_t>(lower) + 1);
        text += lazy ? u"*?" : u"*";
        text += rest;
        return TryPattern(pos, text);
    }
    // Without a comma both limits are equal, so a{3} becomes aaa with no optional part.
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
    // Nesting makes each further copy depend on the one before. Side by side, as in (a)?(a)?, a
    // single copy could be matched in two ways and a failing rest would be tried twice. The groups
    // carry no marker, so they capture nothing.
    std::u16string open = u"(";
    open += element;
    std::u16string close = u")";
    close += mark;
    text += Repeat(open, optional);
    text += Repeat(close, optional);
    text += rest;
    return TryPattern(pos, text);
}

// Matches one element without quantifier and then the rest of the pattern, so success here means
// that everything to the end of the pattern matched.
bool RegexEngine::TryElement(std::size_t& pos, std::u16string_view element,
                             std::u16string_view rest) {
    const char16_t first = element.front();
    if (element.size() >= 4 && (element.starts_with(u"(?=") || element.starts_with(u"(?!"))) {
        // A lookahead runs on a copy of the position, and the rest then starts from the unchanged
        // pos. For (?=ab), of 6 characters, substr(3, 2) is the inner pattern ab.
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
        // A capturing group holds its marker at both ends of the body. They are taken off before
        // the split at bars, so that each alternative can be wrapped in the pair again.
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
            // The rest is joined to each alternative, so a failure behind the group comes back for
            // the next one. For (a|ab)c on "abc", ac fails at the b, and then abc matches.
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
        // A marker consumes nothing, it only notes the position. If the rest fails, DoRegExpr puts
        // the old slot back.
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

// The same character opens and closes a group, so the slot's state decides which is meant. A slot
// that is open and not yet matched gets closed; one never opened, or already closed, is started
// anew. Thus (a|b)* on "ab" ends with the last repetition, b, at start 2 and end 2.
void RegexEngine::RecordMarker(std::size_t pos, char16_t marker) {
    Slot& slot = slots_[marker];
    const auto position = static_cast<std::int32_t>(pos + 1);
    // depth_ is at least 1 while matching, so an openDepth of 0 means the group was never opened.
    if (slot.openDepth != 0 && !slot.matched) {
        slot.matched = true;
        // The end is inclusive. An empty group closes at the position where it opened, so its end
        // is its start minus 1 and its length 0.
        slot.end = position - 1;
        slot.closeDepth = depth_;
    } else {
        slot.openDepth = depth_;
        slot.matched = false;
        slot.start = position;
    }
}

}  // namespace pv::common
