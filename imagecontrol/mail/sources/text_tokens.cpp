/*
 * Picks tokens out of delimited text and tidies spaces and line ends. GetToken finds a token by
 * index and GetTokenNumber builds on it; CountTokens walks the text by the same rule, so the token
 * indexes run from 0 to its count less one. Tokens come back as views into the caller's text,
 * which must outlive them.
 */
#include "imagecontrol/mail/text_tokens.h"

#include <cctype>

namespace pv::mail {
namespace {

constexpr size_t kNumberTokenCapacity = 60;  // a number token has at most 59 characters

}  // namespace

std::optional<std::string_view> GetToken(std::string_view text, std::string_view separators,
                                         size_t index, size_t capacity) {
    size_t pos = 0;
    size_t found = 0;
    while (true) {
        // Skipping a whole run of separators means there are no empty tokens: "a,,b" split at ","
        // has "b" at index 1.
        pos = text.find_first_not_of(separators, pos);
        if (pos == std::string_view::npos) {
            return std::nullopt;
        }
        size_t end = text.find_first_of(separators, pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (found == index) {
            const std::string_view token = text.substr(pos, end - pos);
            // A token too long for the capacity is refused rather than shortened.
            if (token.size() >= capacity) {
                return std::nullopt;
            }
            return token;
        }
        ++found;
        pos = end;
    }
}

// Leading digits decide the value: "12ab" gives 12, while "ab" and "-5" give 0. Nothing is
// returned when GetToken finds no token or refuses it.
std::optional<long> GetTokenNumber(std::string_view text, std::string_view separators,
                                   size_t index) {
    const std::optional<std::string_view> token =
        GetToken(text, separators, index, kNumberTokenCapacity);
    if (!token) {
        return std::nullopt;
    }
    long value = 0;
    for (char c : *token) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            break;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

size_t CountTokens(std::string_view text, std::string_view separators) {
    size_t count = 0;
    size_t pos = 0;
    while ((pos = text.find_first_not_of(separators, pos)) != std::string_view::npos) {
        ++count;
        pos = text.find_first_of(separators, pos);
        if (pos == std::string_view::npos) {
            break;
        }
    }
    return count;
}

void TrimSpaces(std::string& text) {
    const size_t last = text.find_last_not_of(' ');
    if (last == std::string::npos) {
        text.clear();
        return;
    }
    text.erase(last + 1);
    // Text of spaces alone has already returned, so a first non-space exists here. Tabs and line
    // ends are kept.
    text.erase(0, text.find_first_not_of(' '));
}

void StripLineEnd(std::string& text) {
    // Either of the last two characters that is a line end cuts the text there.
    size_t cut = text.size();
    // For "ab\r\n" the cut moves from 4 to 3 and then to 2, leaving "ab"; at most two characters
    // go.
    for (size_t back = 1; back <= 2 && back <= text.size(); ++back) {
        const char c = text[text.size() - back];
        if (c == '\r' || c == '\n') {
            cut = text.size() - back;
        }
    }
    text.erase(cut);
}

bool EndsWithLineEnd(std::string_view text) {
    return !text.empty() && (text.back() == '\r' || text.back() == '\n');
}

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace pv::mail
