/*
 * Reads numbers from text without ever failing, and rounds them. Digits are gathered in a double,
 * so a long run loses precision instead of wrapping; the sign is applied last, after the fraction
 * has been added.
 */
#include "val_number.h"

#include <cmath>

namespace pv::common::detail {
namespace {

bool IsBlank(char16_t ch) {
    return ch == u' ' || ch == u'\t' || ch == u'\n' || ch == u'\r';
}

}  // namespace

double ValNumber(std::u16string_view text, bool withFraction) {
    std::size_t i = 0;
    auto skipBlanks = [&] {
        while (i < text.size() && IsBlank(text[i])) {
            ++i;
        }
    };
    skipBlanks();
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    double value = 0;
    for (;; ++i) {
        // Blanks are skipped before each digit, so "1 2 3" reads as 123.
        skipBlanks();
        if (i >= text.size() || text[i] < u'0' || text[i] > u'9') {
            break;
        }
        value = value * 10 + (text[i] - u'0');
    }
    if (withFraction && i < text.size() && text[i] == u'.') {
        double scale = 0.1;
        for (++i;; ++i) {
            skipBlanks();
            if (i >= text.size() || text[i] < u'0' || text[i] > u'9') {
                break;
            }
            value += (text[i] - u'0') * scale;
            scale /= 10;
        }
    }
    return negative ? -value : value;
}

double RoundHalfEven(double value) {
    // floor goes down below zero too, so fraction is never negative and the parity of whole
    // settles a half: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2.
    double whole = std::floor(value);
    const double fraction = value - whole;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0)) {
        whole += 1;
    }
    return whole;
}

}  // namespace pv::common::detail
