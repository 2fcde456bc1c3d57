#pragma once

// Pattern side of the regular-expression engine: the two preparation passes and the scanners
// that cut a prepared pattern into elements, quantifiers and top-level alternatives.

#include <cstdint>
#include <string>
#include <string_view>

#include "pv/common/ansi_code_page.h"

namespace pv::common::regex_detail {

inline constexpr std::size_t kNone = std::u16string_view::npos;

// A bare character of code 1 to 31 outside bracket expressions marks a capturing group.
inline bool IsMarker(char16_t ch) {
    return ch >= 1 && ch <= 31;
}

// Raises an engine error: source "<program>.RegExpr", description
// "Error in RegExpr.<procedure>: <text>".
[[noreturn]] void RaiseRegexError(std::int32_t number, std::string_view procedure,
                                  std::u16string_view text);

// Raises the overflow error (6) of a count or a start position beyond 16 bits.
[[noreturn]] void RaiseRegexOverflow();

// A number in decimal digits, for error texts.
std::u16string DecimalText(std::int64_t value);

// Length of the group, bracket expression or brace text at the front of text (which begins with
// "(", "[" or "{"), or 0 when it does not end.
std::size_t ScanGroup(std::u16string_view text);
std::size_t ScanClass(std::u16string_view text);
std::size_t ScanBrace(std::u16string_view text);

// Index of the first vertical bar outside groups, bracket expressions and escapes, or kNone.
std::size_t FindTopLevelBar(std::u16string_view text);

// The pattern as shown in error texts: characters of code 1 to 31 left out, except inside
// bracket expressions that can be scanned and directly after a backslash.
std::u16string DisplayText(std::u16string_view pattern);

// First pass: escapes, shorthand classes and quoted runs become plain pattern text.
std::u16string ExpandEspaces(std::u16string_view pattern, const AnsiCodePage& codePage);

// Second pass: numbers the capturing groups (counting in subExpressionCount, at most 31) and
// frames each group's content with its marker; removes comments; checks balance.
std::u16string ProcessParentheses(std::u16string_view expanded, std::int16_t& subExpressionCount);

// The next element of a prepared pattern with its quantifier, and what follows them.
struct NextElement {
    std::u16string_view element;
    std::u16string_view quantifier;
    std::u16string_view rest;
};
NextElement GetNextRegExpr(std::u16string_view pattern);

}  // namespace pv::common::regex_detail
