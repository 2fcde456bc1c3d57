/*
 * Makes a text fit for a form field: a plus sign or a percent sign with two hex digits counts as
 * already encoded and passes through untouched, and the runs between them are URL-encoded.
 */
#include "imagecontrol/control/form_value.h"

#include <cctype>

#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"

namespace pv::imagecontrol {

namespace {

constexpr std::size_t kMaxFormText = 1023;  // the request layer's whole request

bool IsEscapeAt(std::string_view text, std::size_t at) {
    // The bound keeps both digits inside the text, so a cut-off escape such as "%4" at the end is
    // plain text.
    return text[at] == '%' && at + 2 < text.size() &&
           std::isxdigit(static_cast<unsigned char>(text[at + 1])) != 0 &&
           std::isxdigit(static_cast<unsigned char>(text[at + 2])) != 0;
}

std::string Encoded(std::string_view plain) {
    return common::Utf16ToUtf8(common::UrlEncode(common::Utf8ToUtf16(plain)));
}

}  // namespace

std::optional<std::string> FormFieldValue(std::string_view text) {
    if (text.size() > kMaxFormText) {
        return std::nullopt;
    }
    std::string out;
    std::size_t plainStart = 0;
    // Runs one step past the end to flush the last plain run: "a%20b" goes out as "a", "%20", "b".
    for (std::size_t at = 0; at <= text.size(); ++at) {
        const bool kept = at < text.size() && (text[at] == '+' || IsEscapeAt(text, at));
        if (at < text.size() && !kept) {
            continue;
        }
        out += Encoded(text.substr(plainStart, at - plainStart));
        if (kept) {
            const std::size_t length = text[at] == '+' ? 1 : 3;
            out += text.substr(at, length);
            at += length - 1;
        }
        plainStart = at + 1;
    }
    return out;
}

}  // namespace pv::imagecontrol
