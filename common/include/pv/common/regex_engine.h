#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pv/common/ansi_code_page.h"

namespace pv::common {

// Option flags of RegExpr, combined by adding them.
inline constexpr std::int32_t reIgnoreCase =
    1;  // compare literals, references, classes in lower case
inline constexpr std::int32_t reSingleLine = 2;  // the full stop also matches line breaks
inline constexpr std::int32_t reMultiline = 4;   // ^ and $ also match at CR LF line breaks

// Result types of RegExprResult and RegExprIndex; 1 to 31 denote the capture of that group.
inline constexpr std::int32_t kRegexWholeMatch = -3;
inline constexpr std::int32_t kRegexTextBefore = -2;
inline constexpr std::int32_t kRegexTextAfter = -1;
inline constexpr std::int32_t kRegexGroupCount = 0;

// Error numbers the engine raises (as HelperError).
inline constexpr std::int32_t kRegexErrCount = 20050;     // brace counts, bracket ranges
inline constexpr std::int32_t kRegexErrNoMatch = 20051;   // no successful match to read
inline constexpr std::int32_t kRegexErrSyntax = 20052;    // pattern syntax, nesting limit
inline constexpr std::int32_t kRegexErrArgument = 20053;  // options, result type
inline constexpr std::int32_t kRegexErrInternal = 20054;  // guards

// Nesting limit of the matcher: its only protection against runaway patterns.
inline constexpr std::int16_t kRegexMaxDepth = 1000;

// A result value: nothing (a group that took no part, or the count of a pattern without
// groups), a text, or the 16-bit group count.
using RegexValue = std::variant<std::monostate, std::u16string, std::int16_t>;

// The suite's own backtracking regular-expression engine. The pattern is prepared into a
// canonical text (escapes expanded, capturing groups framed by marker characters 1 to 31) and
// matched by rewriting that text element by element in recursive calls; the search is
// leftmost-first, in the order of trying of each quantifier. One instance keeps the result of
// its last RegExpr call; it is not meant for use from two threads at once. Matching recurses up
// to the nesting limit, about 0.5 MB of stack in an optimised build (2 MB under AddressSanitizer).
// The code page must outlive the engine.
class RegexEngine {
public:
    explicit RegexEngine(const AnsiCodePage& codePage = AnsiCodePage::Windows1252());

    // Finds the leftmost match of pattern in text. Raises HelperError 20050 to 20054 (and 6 for
    // an overflowing count or subject length).
    bool RegExpr(std::u16string text, std::u16string_view pattern, std::int32_t options);

    // The text (or count) that a result type denotes; RegexValue{} when its position is 0.
    RegexValue RegExprResult(std::int32_t resultType) const;

    // The 1-based position and the length of the text that a result type denotes.
    void RegExprIndex(std::int32_t resultType, std::int32_t& start, std::int32_t& length) const;

private:
    struct Slot {
        bool matched = false;
        std::int32_t start = 0;
        std::int32_t end = 0;
        std::int16_t openDepth = 0;
        std::int16_t closeDepth = 0;
    };
    using Slots = std::array<Slot, 32>;

    bool DoRegExpr(std::size_t& pos, std::u16string_view pattern);
    bool TryQuantified(std::size_t& pos, std::u16string_view element,
                       std::u16string_view quantifier, std::u16string_view rest,
                       std::u16string_view pattern);
    bool TryBraces(std::size_t& pos, std::u16string_view element, std::u16string_view quantifier,
                   std::u16string_view rest);
    bool TryElement(std::size_t& pos, std::u16string_view element, std::u16string_view rest);
    bool TryPattern(std::size_t& pos, std::u16string_view pattern);
    void RecordMarker(std::size_t pos, char16_t marker);
    bool MatchAtom(std::size_t pos, std::u16string_view atom, std::size_t& consumed) const;
    bool MatchSquareBrackets(std::size_t pos, std::u16string_view expression,
                             std::size_t& consumed) const;
    bool MatchMembers(std::u16string_view members, char16_t c1, std::u16string_view c2,
                      bool& matchedTwo) const;
    bool IsWordChar(char16_t ch) const;

    [[noreturn]] void Raise(std::int32_t number, std::string_view procedure,
                            std::u16string_view text) const;

    const AnsiCodePage& codePage_;
    bool lastMatched_ = false;
    std::int32_t matchStart_ = 0;
    std::int32_t matchEnd_ = 0;
    std::u16string subject_;
    std::int32_t options_ = 0;
    std::int16_t subExpressionCount_ = 0;
    std::int16_t depth_ = 0;
    Slots slots_{};
    std::vector<Slot> savedSlots_;  // captures saved by the matcher calls under way
};

// True when RegExpr finds a match of pattern in text (options 0) and that match is the whole
// text, compared with case significant. Passes the engine's errors on unchanged.
bool RegexFullMatch(std::u16string_view text, std::u16string_view pattern);

// The whole-text patterns with which the programs check operator input before anything is
// sent to a camera.
// Ports (camera port, proxy server port): digits only, the empty text included.
inline constexpr std::u16string_view kPortPattern = u"\\d*";
// IP address, subnet mask, default gateway: four dot-separated groups of one to three digits
// (a three-digit group begins with 1 or 2), or the empty text.
inline constexpr std::u16string_view kIpAddressPattern =
    u"([1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}\\.[1-2]?[0-9]{1,2}|^$)";
// Administrator ID and password of the wizard: ASCII letters and digits, or the empty text.
inline constexpr std::u16string_view kAlphanumericPattern = u"([A-Za-z0-9]+|^$)";
// Network name and ASCII keys of the wizard: every character of code 0 to 255.
inline constexpr std::u16string_view kSingleBytePattern = u"[\\x00-\\xff]*";
// Hexadecimal keys of the wizard: hexadecimal digits of either case, or the empty text.
inline constexpr std::u16string_view kHexKeyPattern = u"([A-Fa-f0-9]+|^$)";

}  // namespace pv::common
