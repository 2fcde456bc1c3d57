/*
 * Turns raw reply texts into values a page can use, giving an empty result where a text does not
 * fit.
 */
#include "wizard/access/camera_replies.h"

#include <arpa/inet.h>

#include <charconv>

namespace pv::wizard {

namespace {

std::string_view TrimBlanks(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\r\n";
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(kBlanks);
    return text.substr(first, last - first + 1);
}

}  // namespace

bool IsFailedReply(std::string_view reply) {
    return reply == kFailedReply;
}

std::optional<std::int32_t> NumberOfReply(std::string_view reply) {
    std::string_view text = TrimBlanks(reply);
    // from_chars takes a minus but no plus, so the plus is cut off here; "+-5" is refused, since
    // the rest would otherwise read as -5.
    if (text.starts_with('+')) {
        text.remove_prefix(1);
        if (text.starts_with('-')) {
            return std::nullopt;
        }
    }
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be used up: "12a" stops at the a and fails, while " +12 " gives 12.
    if (text.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

std::string AddressOrEmpty(std::string_view reply) {
    // inet_pton needs a terminated string, which a view does not promise.
    const std::string text(reply);
    in_addr address{};
    return ::inet_pton(AF_INET, text.c_str(), &address) == 1 ? text : std::string();
}

std::string BooleanText(bool value) {
    return value ? "True" : "False";
}

}  // namespace pv::wizard
