/*
 * ASCII-only case folding, the case-blind compare, prefix, suffix and search helpers built on it,
 * and blank trimming. Bytes outside A to Z pass through unchanged, whatever the locale. TrimBlanks
 * returns a view into its input, so that text must outlive the result.
 */
#include "pv/base/text.h"

#include <algorithm>

namespace pv::base {

char ToLowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ToLowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        c = ToLowerAscii(c);
    }
    return lower;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ToLowerAscii(x) == ToLowerAscii(y);
           });
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

std::optional<std::size_t> FindIgnoreCase(std::string_view text, std::string_view needle,
                                          std::size_t from) {
    // The subtraction cannot wrap, because from is known to be at most text.size() by then; from +
    // needle.size() could.
    if (from > text.size() || needle.size() > text.size() - from) {
        return std::nullopt;
    }
    const auto found = std::search(
        text.begin() + static_cast<std::ptrdiff_t>(from), text.end(), needle.begin(), needle.end(),
        [](char x, char y) { return ToLowerAscii(x) == ToLowerAscii(y); });
    // An empty needle matches at from, even at text.size(), where search also yields end().
    if (found == text.end() && !needle.empty()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - text.begin());
}

std::string_view TrimBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    // " a " gives first 1 and last 1, so the length is 1.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace pv::base
