/*
 * Free-standing text conversions: form encoding, decoding of numeric character references,
 * reformatting of a dotted hardware address, and small checks on names and numbers. The functions
 * keep no state; some share the dot splitter, the hex writer or the lenient ValNumber. The
 * encoders and FormatMacAddress report unusable input as a HelperError, while the others fall back
 * to a plain result such as a replacement character, 0 or false.
 */
#include "pv/common/text_helpers.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "pv/base/hex.h"
#include "pv/common/helper_error.h"
#include "text_case.h"
#include "val_number.h"

namespace pv::common {
namespace {

constexpr std::size_t kMaxUrlEncodeLength = 32766;  // the position counter is 16-bit
constexpr char16_t kReplacementCharacter = 0xFFFD;

[[noreturn]] void RaiseHelper(std::int32_t number, std::u16string description) {
    throw HelperError(number, ProgramBaseName(), std::move(description));
}

// value has to be 0 to 255, so that its high half is a single digit; 0x2F gives "%2F".
void AppendHexByte(std::u16string& out, unsigned value) {
    out.push_back(u'%');
    out.push_back(static_cast<char16_t>(base::HexDigit(value >> 4, base::HexCase::kUpper)));
    out.push_back(static_cast<char16_t>(base::HexDigit(value, base::HexCase::kUpper)));
}

// Codes that stand for themselves in form encoding.
bool KeptAsIs(int code) {
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
           (code >= 'a' && code <= 'z') || code == '*' || code == '-' || code == '.' ||
           code == '_' || code == '@';
}

// n dots give n + 1 parts, empty ones included: "1..2" gives three and an empty text gives one.
// The parts are views into text and must not outlive it.
std::vector<std::u16string_view> SplitAtDots(std::u16string_view text) {
    std::vector<std::u16string_view> parts;
    std::size_t begin = 0;
    for (;;) {
        const std::size_t dot = text.find(u'.', begin);
        if (dot == std::u16string_view::npos) {
            parts.push_back(text.substr(begin));
            return parts;
        }
        parts.push_back(text.substr(begin, dot - begin));
        begin = dot + 1;
    }
}

}  // namespace

std::u16string EncodeDbcsChar(std::int16_t code, const AnsiCodePage& codePage) {
    std::u16string out;
    if (code < 0) {
        // Double-byte codes arrive as negative 16-bit numbers; the unsigned cast recovers the two
        // bytes, so -32087 is 0x82A9 and becomes "%82%A9".
        const auto word = static_cast<std::uint16_t>(code);
        AppendHexByte(out, word >> 8);
        AppendHexByte(out, word & 0xFF);
    } else if (code <= 255) {
        out.push_back(codePage.Chr(static_cast<std::uint8_t>(code)));
    } else {
        RaiseHelper(kErrInvalidArgument, u"Invalid procedure call or argument");
    }
    return out;
}

std::u16string UrlEncode(std::u16string_view text, const AnsiCodePage& codePage) {
    if (text.size() > kMaxUrlEncodeLength) {
        RaiseHelper(kErrOverflow, u"Overflow");
    }
    std::u16string out;
    out.reserve(text.size() * 3);
    for (const char16_t ch : text) {
        // The choice is made on the ANSI code. Line breaks and the space are picked out before the
        // last branch, which would percent-encode them singly. "a b/c" gives "a+b%2Fc".
        const int code = codePage.Asc(ch);
        if (code < 0) {
            out += EncodeDbcsChar(static_cast<std::int16_t>(code), codePage);
        } else if (code == 10) {
            out += u"%0D%0A";
        } else if (code == 13) {
            // a carriage return is dropped; its line feed gives the line break
        } else if (code == 32) {
            out.push_back(u'+');
        } else if (KeptAsIs(code)) {
            out.push_back(static_cast<char16_t>(code));
        } else if (code >= 129 && code <= 160) {
            // Codes 129 to 160 become an encoded question mark; 128 is outside this range and
            // leaves through the last branch as "%80".
            out += u"%3F";
        } else if (code >= 161) {
            out += EncodeDbcsChar(static_cast<std::int16_t>(code), codePage);
        } else {
            AppendHexByte(out, static_cast<unsigned>(code));
        }
    }
    return out;
}

std::u16string DecodeCharRefs(std::u16string_view text) {
    std::u16string result;
    std::u16string_view rest = text;
    while (!rest.empty()) {
        const std::size_t amp = rest.find(u"&#");
        if (amp == std::u16string_view::npos) {
            break;
        }
        const std::size_t semi = rest.find(u';', amp + 1);
        if (semi == std::u16string_view::npos) {
            break;
        }
        const std::size_t distance = semi - amp;
        // A distance of 6 or 7 leaves four or five characters for the number: in "&#1234;" the
        // semicolon is 6 after the ampersand. Shorter forms such as "&#65;" are copied as text.
        if (distance == 6 || distance == 7) {
            result += rest.substr(0, amp);
            long value =
                static_cast<long>(detail::ValNumber(rest.substr(amp + 2, distance - 2), false));
            // Negative numbers are taken as signed 16-bit codes: -257 stands for 65279.
            if (value < 0) {
                value += 65536;
            }
            if (value <= 0 || (value >= 0xD800 && value <= 0xDFFF)) {
                // NUL and lone surrogates would corrupt names that go into files and settings
                result.push_back(kReplacementCharacter);
            } else if (value <= 0xFFFF) {
                result.push_back(static_cast<char16_t>(value));
            } else {
                // Five digits can reach beyond 0xFFFF and then need a surrogate pair: 66560 has
                // the offset 0x400 and gives 0xD801, 0xDC00.
                const long offset = value - 0x10000;
                result.push_back(static_cast<char16_t>(0xD800 + (offset >> 10)));
                result.push_back(static_cast<char16_t>(0xDC00 + (offset & 0x3FF)));
            }
            rest = rest.substr(semi + 1);
            continue;
        }
        // not a reference: copy through the semicolon and the two characters after it
        if (rest.size() - semi - 1 < 2) {
            // Fewer than two characters cannot hold another reference, so the rest is appended as
            // it is after the loop.
            break;
        }
        result += rest.substr(0, semi + 3);
        rest = rest.substr(semi + 3);
    }
    result += rest;
    return result;
}

std::u16string FormatMacAddress(std::u16string_view text) {
    const std::vector<std::u16string_view> fields = SplitAtDots(text);
    if (fields.size() < 6) {
        RaiseHelper(kErrSubscriptOutOfRange, u"Subscript out of range");
    }
    std::u16string out;
    for (std::size_t i = 0; i < 6; ++i) {
        std::u16string_view field = fields[i];
        while (!field.empty() && field.front() == u' ') {
            field.remove_prefix(1);
        }
        while (!field.empty() && field.back() == u' ') {
            field.remove_suffix(1);
        }
        if (field.empty()) {
            RaiseHelper(kErrTypeMismatch, u"Type mismatch");
        }
        unsigned long long value = 0;
        for (const char16_t ch : field) {
            if (ch < u'0' || ch > u'9') {
                RaiseHelper(kErrTypeMismatch, u"Type mismatch");
            }
            value = value * 10 + (ch - u'0');
            // Testing after each digit keeps value far from wrapping, however long the field, and
            // holds the hex text to eight digits, which fit the buffer.
            if (value > 0xFFFFFFFFull) {
                RaiseHelper(kErrOverflow, u"Overflow");
            }
        }
        char hex[16];
        // Two digits are a minimum, not a limit: 5 gives "05", 17 gives "11" and 256 gives "100".
        std::snprintf(hex, sizeof hex, "%02llX", value);
        if (i > 0) {
            out.push_back(u' ');
        }
        for (const char* p = hex; *p != '\0'; ++p) {
            out.push_back(static_cast<char16_t>(*p));
        }
    }
    return out;
}

std::int16_t HexDigitValue(std::u16string& text) {
    // The caller's own text is changed to upper case, even when the result is 0.
    text = detail::UpperText(text);
    if (text.size() != 1) {
        return 0;
    }
    // Lowercase digits were made uppercase above, so a-f count as well.
    return static_cast<std::int16_t>(std::max(0, base::HexDigitValue(text.front())));
}

std::u16string StripFileNameChars(std::u16string_view text) {
    static constexpr std::u16string_view kRemoved = u"\\/:*?\"<>|";
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t ch : text) {
        // NUL is tested apart because kRemoved, built from a literal, does not contain it.
        if (ch != 0 && kRemoved.find(ch) == std::u16string_view::npos) {
            out.push_back(ch);
        }
    }
    return out;
}

bool CheckIPFormat(std::u16string_view text) {
    if (text.empty()) {
        return false;
    }
    // Tests the range of each part, not how many there are: "10.0" passes and "10.256" does not.
    // An empty or non-numeric part reads as 0 and is within range.
    for (const std::u16string_view part : SplitAtDots(text)) {
        const double value = detail::RoundHalfEven(detail::ValNumber(part, true));
        if (value < 0 || value > 255) {
            return false;
        }
    }
    return true;
}

double Val(std::u16string_view text) {
    return detail::ValNumber(text, true);
}

}  // namespace pv::common
