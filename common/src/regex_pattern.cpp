/*
 * Turns a regular expression as typed into a prepared form and cuts that form into pieces.
 * ExpandEspaces has to run before ProcessParentheses: it puts a backslash before characters below
 * code 32, so the second pass can use bare codes 1 to 31 as group markers without confusing them
 * with pattern text. GetNextRegExpr and FindTopLevelBar then read the prepared text from the front
 * and use the scan functions to step over whole groups and classes. Syntax errors leave as
 * exceptions, so a caller never receives a half-prepared pattern.
 */
#include "regex_pattern.h"

#include "pv/base/hex.h"
#include "pv/common/helper_error.h"
#include "pv/common/regex_engine.h"
#include "regex_classes.h"
#include "text_case.h"

namespace pv::common::regex_detail {
namespace {

bool IsAsciiLetter(char16_t ch) {
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z');
}
bool IsDigit(char16_t ch) {
    return ch >= u'0' && ch <= u'9';
}
bool IsOctalDigit(char16_t ch) {
    return ch >= u'0' && ch <= u'7';
}

// A brace counts as a quantifier only when a closing brace follows; in "a{b" it is an ordinary
// character.
bool IsQuantifierStart(std::u16string_view text) {
    if (text.empty()) {
        return false;
    }
    const char16_t ch = text.front();
    return ch == u'*' || ch == u'+' || ch == u'?' || (ch == u'{' && ScanBrace(text) > 0);
}

// The character of an ANSI code as pattern text: letters, digits and codes 128 to 255 stand
// for themselves, anything else is escaped.
void AppendCodeCharacter(std::u16string& out, int code, const AnsiCodePage& codePage) {
    const char16_t ch = codePage.Chr(static_cast<std::uint8_t>(code));
    // The backslash keeps a coded character from acting as syntax: \x2E becomes an escaped full
    // stop, which is literal, and \x01 becomes an escaped code 1, which is not taken for a marker.
    if (!(IsAsciiLetter(ch) || IsDigit(ch) || code >= 128)) {
        out.push_back(u'\\');
    }
    out.push_back(ch);
}

std::u16string ProcessText(std::u16string_view text, std::int16_t& count);

// The count rises before the test, so group 31 passes and group 32 raises. The number also serves
// as the marker character, and IsMarker covers only codes 1 to 31.
void CreateMatch(std::int16_t& count) {
    ++count;
    if (count >= 32) {
        RaiseRegexError(kRegexErrSyntax, "CreateMatch",
                        u"Too many subexpressions in regular expression (max 31).");
    }
}

}  // namespace

void RaiseRegexError(std::int32_t number, std::string_view procedure, std::u16string_view text) {
    std::u16string description = u"Error in RegExpr.";
    for (const char ch : procedure) {
        description.push_back(static_cast<char16_t>(ch));
    }
    description += u": ";
    description += text;
    throw HelperError(number, ProgramBaseName() + ".RegExpr", std::move(description));
}

void RaiseRegexOverflow() {
    throw HelperError(kErrOverflow, ProgramBaseName() + ".RegExpr", u"Overflow");
}

std::u16string DecimalText(std::int64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::size_t ScanGroup(std::u16string_view text) {
    int depth = 0;
    // Parentheses inside a bracket expression are plain characters and must not change the depth:
    // "(a[)]b)c" gives 7.
    bool inClass = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t ch = text[i];
        if (ch == u'\\') {
            ++i;
        } else if (ch == u'[') {
            inClass = true;
        } else if (ch == u']') {
            inClass = false;
        } else if (!inClass && ch == u'(') {
            ++depth;
        } else if (!inClass && ch == u')') {
            --depth;
            if (depth == 0) {
                return i + 1;
            }
        }
    }
    return 0;
}

std::size_t ScanClass(std::u16string_view text) {
    // A closing bracket in the first position, or right after ^, is a member and does not end the
    // class. "[]a]" gives 4, and so does "[^]]"; "[]" alone gives 0.
    const std::size_t first = (text.size() > 1 && text[1] == u'^') ? 3 : 2;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == u'\\') {
            ++i;
        } else if (text[i] == u']' && i >= first) {
            return i + 1;
        }
    }
    return 0;
}

std::size_t ScanBrace(std::u16string_view text) {
    const std::size_t close = text.find(u'}', 1);
    return close == kNone ? 0 : close + 1;
}

std::size_t FindTopLevelBar(std::u16string_view text) {
    if (text.find(u'|') == kNone) {
        return kNone;
    }
    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t ch = text[i];
        // skip stays 0 for a group or class that does not end; the step of 1 below then keeps the
        // loop moving. In "(a|b)|c" the group is skipped as 5 characters and the result is 5.
        std::size_t skip = 0;
        if (ch == u'(') {
            skip = ScanGroup(text.substr(i));
        } else if (ch == u'[') {
            skip = ScanClass(text.substr(i));
        } else if (ch == u'\\') {
            skip = 2;
        } else if (ch == u'|') {
            return i;
        }
        i += skip > 0 ? skip : 1;
    }
    return kNone;
}

std::u16string DisplayText(std::u16string_view pattern) {
    std::u16string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char16_t ch = pattern[i];
        if (ch == u'\\') {
            out += pattern.substr(i, 2);
            i += 2;
        } else if (ch == u'[') {
            const std::size_t length = ScanClass(pattern.substr(i));
            const std::size_t take = length > 0 ? length : 1;
            out += pattern.substr(i, take);
            i += take;
        } else {
            if (!IsMarker(ch)) {
                out.push_back(ch);
            }
            ++i;
        }
    }
    return out;
}

std::u16string ExpandEspaces(std::u16string_view pattern, const AnsiCodePage& codePage) {
    std::u16string out;
    out.reserve(pattern.size() * 2);
    bool quoting = false;
    bool inClass = false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char16_t ch = pattern[i];
        // Between \Q and \E nothing is syntax: "\Qa.b\E" becomes "a\.b". A run without \E reaches
        // to the end of the pattern.
        if (quoting) {
            if (ch == u'\\' && i + 1 < pattern.size() && pattern[i + 1] == u'E') {
                quoting = false;
                i += 2;
                continue;
            }
            if (ch == u'\\') {
                out += u"\\\\";
            } else if (IsAsciiLetter(ch) || IsDigit(ch) || codePage.Asc(ch) >= 128) {
                out.push_back(ch);
            } else {
                out.push_back(u'\\');
                out.push_back(ch);
            }
            ++i;
            continue;
        }
        // A raw control character is escaped because ProcessParentheses writes bare codes 1 to 31
        // as group markers; unescaped, a tab in the pattern would look like the marker of group 9.
        if (ch < 32) {
            out.push_back(u'\\');
            out.push_back(ch);
            ++i;
            continue;
        }
        // Escaped brackets are consumed with their backslash further down and quoted ones above,
        // so only unescaped brackets switch this flag.
        if (ch == u'[') {
            inClass = true;
        } else if (ch == u']') {
            inClass = false;
        }
        if (ch != u'\\') {
            out.push_back(ch);
            ++i;
            continue;
        }
        if (i + 1 >= pattern.size()) {
            out.push_back(u'\\');
            ++i;
            continue;
        }
        const char16_t next = pattern[i + 1];
        switch (next) {
            case u'w':
            case u'W':
            case u'd':
            case u'D':
            case u's':
            case u'S': {
                const char16_t lower = detail::LowerChar(next);
                const std::u16string_view members = lower == u'w'   ? kWordMembers
                                                    : lower == u'd' ? kDigitMembers
                                                                    : kSpaceMembers;
                // Outside a class the members need brackets of their own, so \d becomes a complete
                // bracket expression. Inside one they join the class already open, since a second
                // closing bracket would end it early.
                if (!inClass) {
                    out.push_back(u'[');
                }
                if (next != lower) {
                    out.push_back(u'^');
                }
                out += members;
                if (!inClass) {
                    out.push_back(u']');
                }
                i += 2;
                break;
            }
            case u't':
            case u'r':
            case u'f':
            case u'a':
            case u'e': {
                const char16_t code = next == u't'   ? 9
                                      : next == u'r' ? 13
                                      : next == u'f' ? 12
                                      : next == u'a' ? 7
                                                     : 27;
                // Written as an escaped control code, because a bare code 9 would be read as a
                // marker. \n is not listed here and passes through the default case unchanged.
                out.push_back(u'\\');
                out.push_back(code);
                i += 2;
                break;
            }
            case u'c': {
                if (i + 2 >= pattern.size()) {
                    RaiseRegexError(kRegexErrSyntax, "ExpandEspaces",
                                    u"Control character missing in regular expression: " +
                                        DisplayText(pattern));
                }
                // Upper case first, so \cm and \cM agree: M is 77, and 77 - 64 gives 13. Only
                // codes 64 to 95 land within 0 to 31; others are rejected.
                const int code = codePage.Asc(detail::UpperChar(pattern[i + 2])) - 64;
                if (code < 0 || code > 31) {
                    RaiseRegexError(kRegexErrSyntax, "ExpandEspaces",
                                    u"Invalid control character in regular expression: " +
                                        DisplayText(pattern));
                }
                out.push_back(u'\\');
                out.push_back(static_cast<char16_t>(code));
                i += 3;
                break;
            }
            case u'Q':
                quoting = true;
                i += 2;
                break;
            case u'b':
                // In a class \b means the backspace character, code 8; elsewhere it stays an
                // escape.
                if (inClass) {
                    out.push_back(u'\\');
                    out.push_back(8);
                } else {
                    out += u"\\b";
                }
                i += 2;
                break;
            case u'0': {
                std::size_t j = i + 2;
                int value = 0;
                // At most three octal digits after the 0 are read: \0101 gives 65, the letter A.
                // Three digits can reach 511, hence the range check; with no digit the value is 0.
                while (j < pattern.size() && j < i + 5 && IsOctalDigit(pattern[j])) {
                    value = value * 8 + (pattern[j] - u'0');
                    ++j;
                }
                if (value > 255) {
                    RaiseRegexError(kRegexErrSyntax, "ExpandEspaces",
                                    u"Invalid octal value in regular expression \\0" +
                                        std::u16string(pattern.substr(i + 2, j - i - 2)));
                }
                AppendCodeCharacter(out, value, codePage);
                i = j;
                break;
            }
            case u'x': {
                std::size_t j = i + 2;
                int value = 0;
                // At most two hex digits are read, so the value cannot pass 255 and needs no range
                // check. Without any digit, \x stands for the letter x.
                while (j < pattern.size() && j < i + 4 && base::HexDigitValue(pattern[j]) >= 0) {
                    value = value * 16 + base::HexDigitValue(pattern[j]);
                    ++j;
                }
                if (j == i + 2) {
                    out.push_back(u'x');
                } else {
                    AppendCodeCharacter(out, value, codePage);
                }
                i = j;
                break;
            }
            default:
                // Other escapes keep their backslash, so that the later scanners see \( or \[ as
                // one literal and do not open a group or class.
                out.push_back(u'\\');
                out.push_back(next);
                i += 2;
                break;
        }
    }
    return out;
}

namespace {

// Calls itself on the inside of each group it keeps; count is shared by reference across the
// levels, so numbers stay unique over the whole pattern.
std::u16string ProcessText(std::u16string_view text, std::int16_t& count) {
    std::u16string out;
    out.reserve(text.size() + 8);
    std::size_t i = 0;
    while (i < text.size()) {
        const char16_t ch = text[i];
        const std::u16string_view rest = text.substr(i);
        if (ch == u'(') {
            const std::size_t length = ScanGroup(rest);
            if (length == 0) {
                RaiseRegexError(kRegexErrSyntax, "ProcessParentheses",
                                u"Invalid regular expression: A closing ) expected: " +
                                    DisplayText(out + std::u16string(rest)));
            }
            const std::u16string_view group = rest.substr(0, length);
            if (group.starts_with(u"(?#")) {
                // a comment: nothing is written
            } else if (group.starts_with(u"(?:")) {
                // A non-capturing group becomes a plain group without a marker, which sets it
                // apart from a capturing one. The inside drops three characters in front and one
                // at the end: "(?:ab)" has length 6, and substr(3, 2) is "ab".
                out.push_back(u'(');
                out += ProcessText(group.substr(3, length - 4), count);
                out.push_back(u')');
            } else if (group.starts_with(u"(?=") || group.starts_with(u"(?!")) {
                // Lookaheads keep their prefix, so they stay distinct from ordinary groups;
                // capturing groups inside them are still numbered.
                out += group.substr(0, 3);
                out += ProcessText(group.substr(3, length - 4), count);
                out.push_back(u')');
            } else if (length >= 2 && group[1] == u'?') {
                RaiseRegexError(
                    kRegexErrSyntax, "ProcessParentheses",
                    u"Invalid extended regular expression syntax: " + std::u16string(group));
            } else {
                // The number is taken before the inside is processed, so groups are numbered by
                // their opening parenthesis. "(a(b))" becomes ( 1 a ( 2 b 2 ) 1 ), where the
                // digits stand for the marker characters.
                CreateMatch(count);
                const auto marker = static_cast<char16_t>(count);
                out.push_back(u'(');
                out.push_back(marker);
                out += ProcessText(group.substr(1, length - 2), count);
                out.push_back(marker);
                out.push_back(u')');
            }
            i += length;
        } else if (ch == u'\\') {
            out += rest.substr(0, 2);
            i += std::min<std::size_t>(2, rest.size());
        } else if (ch == u'[') {
            const std::size_t length = ScanClass(rest);
            if (length == 0) {
                RaiseRegexError(kRegexErrSyntax, "ProcessParentheses",
                                u"Invalid regular expression: A closing ] expected.");
            }
            out += rest.substr(0, length);
            i += length;
        } else {
            out.push_back(ch);
            ++i;
        }
    }
    return out;
}

}  // namespace

std::u16string ProcessParentheses(std::u16string_view expanded, std::int16_t& subExpressionCount) {
    return ProcessText(expanded, subExpressionCount);
}

// The three results are views into pattern, so its storage has to outlive them. "a{2,3}?b" splits
// into "a", "{2,3}?" and "b"; an empty pattern gives three empty views.
NextElement GetNextRegExpr(std::u16string_view pattern) {
    NextElement next;
    std::size_t length = 1;
    if (pattern.empty()) {
        return next;
    }
    const char16_t ch = pattern.front();
    if (ch == u'\\') {
        length = std::min<std::size_t>(2, pattern.size());
    } else if (ch == u'(') {
        length = ScanGroup(pattern);
    } else if (ch == u'[') {
        length = ScanClass(pattern);
    }
    if (length == 0) {
        length = 1;  // cannot happen in a prepared pattern; the character stands for itself
    }
    next.element = pattern.substr(0, length);
    std::u16string_view rest = pattern.substr(length);
    if (IsQuantifierStart(rest)) {
        // GetQuantifier: the quantifier with a directly following question mark (lazy form).
        std::size_t q = rest.front() == u'{' ? ScanBrace(rest) : 1;
        if (q == 0) {
            RaiseRegexError(kRegexErrInternal, "GetQuantifier", u"Internal error");
        }
        if (q < rest.size() && rest[q] == u'?') {
            ++q;
        }
        next.quantifier = rest.substr(0, q);
        rest = rest.substr(q);
        if (IsQuantifierStart(rest)) {
            RaiseRegexError(kRegexErrSyntax, "GetNextRegExpr",
                            u"Nested +?*{} in regular expression.");
        }
    }
    next.rest = rest;
    return next;
}

}  // namespace pv::common::regex_detail
