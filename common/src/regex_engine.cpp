// The engine's public operations: the search over start positions and the reading of results.

#include "pv/common/regex_engine.h"

#include <string>

#include "pv/common/helper_error.h"
#include "regex_pattern.h"

namespace pv::common {

namespace {
constexpr std::int32_t kMaxStartPosition = 32767;  // the search counts start positions in 16 bits
}  // namespace

RegexEngine::RegexEngine(const AnsiCodePage& codePage) : codePage_(codePage) {}

void RegexEngine::Raise(std::int32_t number, std::string_view procedure,
                        std::u16string_view text) const {
    regex_detail::RaiseRegexError(number, procedure, text);
}

// Tries the pattern at each start position from left to right and keeps the first match. Later
// calls to RegExprIndex and RegExprResult read the state left here, which holds until the next
// call.
bool RegexEngine::RegExpr(std::u16string text, std::u16string_view pattern, std::int32_t options) {
    if ((options & reSingleLine) != 0 && (options & reMultiline) != 0) {
        Raise(kRegexErrArgument, "RegExpr",
              u"Cannot specify both reSingleLine and reMultiline at the same time.");
    }
    // lastMatched_ is cleared first, so an error raised further down leaves no stale result
    // readable. Such an error also skips the clean-up in DoRegExpr, which is why depth_ and
    // savedSlots_ are reset here.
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
    // The count must be set before the search: DoRegExpr saves and restores this many slots, and
    // MatchAtom checks group references against it.
    subExpressionCount_ = count;

    const std::size_t length = subject_.size();
    // The extra start behind the last character lets an empty match succeed at the end, or in an
    // empty subject. A failed try gives its captures back, so slots_ needs no reset between
    // starts.
    for (std::size_t start = 1; start <= length + 1; ++start) {
        std::size_t pos = start - 1;
        if (DoRegExpr(pos, prepared)) {
            matchStart_ = static_cast<std::int32_t>(start);
            // pos is the 0-based offset behind the match, which equals the 1-based position of its
            // last character. For "ab" in "xab", start is 2 and pos ends at 3, so the length is 3
            // - 2 + 1 = 2.
            matchEnd_ = static_cast<std::int32_t>(pos);
            lastMatched_ = true;
            return true;
        }
        if (start >= static_cast<std::size_t>(kMaxStartPosition)) {
            regex_detail::RaiseRegexOverflow();
        }
    }
    return false;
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
            // With 5 characters and a match ending at 3, the text after starts at 4 and has length
            // 2.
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
        // A group that took no part gives start 0, which RegExprResult turns into an empty value.
        // A group that matched the empty text keeps a start of 1 or more.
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
              u"No match stored for regular sub-expression #" +
                  regex_detail::DecimalText(resultType));
    }
    Raise(kRegexErrArgument, "RegExprIndex",
          u"Invalid value, parameter ResultType = " + regex_detail::DecimalText(resultType));
}

RegexValue RegexEngine::RegExprResult(std::int32_t resultType) const {
    // RegExprIndex makes the same check; testing here first puts this method's name in the error.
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

// Compares the first match found with the whole text and seeks no other. The pattern a|ab on "ab"
// finds "a", so the result is false.
bool RegexFullMatch(std::u16string_view text, std::u16string_view pattern) {
    RegexEngine engine;
    if (!engine.RegExpr(std::u16string(text), pattern, 0)) {
        return false;
    }
    const RegexValue whole = engine.RegExprResult(kRegexWholeMatch);
    const auto* matched = std::get_if<std::u16string>(&whole);
    return matched != nullptr && *matched == text;
}

}  // namespace pv::common
