#include "text_case.h"

#include <locale.h>
#include <wctype.h>

namespace pv::common::detail {
namespace {

// The C library's full Unicode case tables live in the C.UTF-8 locale; the process locale is
// left alone. Without that locale only the ASCII letters change case.
locale_t Utf8Locale() {
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return locale;
}

bool IsSurrogate(char16_t ch) {
    return ch >= 0xD800 && ch < 0xE000;
}

}  // namespace

char16_t LowerChar(char16_t ch) {
    if (ch < 0x80) {
        return (ch >= u'A' && ch <= u'Z') ? static_cast<char16_t>(ch + 32) : ch;
    }
    const locale_t locale = Utf8Locale();
    if (locale == static_cast<locale_t>(0) || IsSurrogate(ch)) {
        return ch;
    }
    const wint_t lower = towlower_l(ch, locale);
    return lower < 0x10000 ? static_cast<char16_t>(lower) : ch;
}

char16_t UpperChar(char16_t ch) {
    if (ch < 0x80) {
        return (ch >= u'a' && ch <= u'z') ? static_cast<char16_t>(ch - 32) : ch;
    }
    const locale_t locale = Utf8Locale();
    if (locale == static_cast<locale_t>(0) || IsSurrogate(ch)) {
        return ch;
    }
    const wint_t upper = towupper_l(ch, locale);
    return upper < 0x10000 ? static_cast<char16_t>(upper) : ch;
}

std::u16string LowerText(std::u16string_view text) {
    std::u16string out(text);
    for (auto& ch : out) {
        ch = LowerChar(ch);
    }
    return out;
}

std::u16string UpperText(std::u16string_view text) {
    std::u16string out(text);
    for (auto& ch : out) {
        ch = UpperChar(ch);
    }
    return out;
}

}  // namespace pv::common::detail
