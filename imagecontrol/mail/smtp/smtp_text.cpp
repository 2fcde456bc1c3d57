/*
 * Turns reply lines, recipient texts and moments into the values the SMTP dialogue works with,
 * without touching a socket. The functions keep nothing between calls. A reply line is first
 * tested for continuation, and its code is taken only from the last line. The date functions form
 * a chain: the current time is converted to local time and then formatted together with its zone
 * offset.
 */
#include "imagecontrol/mail/smtp_text.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "imagecontrol/mail/text_tokens.h"

namespace pv::mail {
namespace {

constexpr std::string_view kRecipientSeparators = "\r\n\t,";
constexpr std::array<const char*, 7> kDays = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

}  // namespace

bool IsContinuationLine(std::string_view line) {
    return line.size() > 3 && line[3] == '-';
}

int ReplyCodeOf(std::string_view line) {
    int code = 0;
    for (char c : line.substr(0, line.find(' '))) {
        // The limit is tested before the next digit is added, so at most six digits are taken and
        // the int cannot overflow: "1234567" gives 123456.
        if (!std::isdigit(static_cast<unsigned char>(c)) || code > 99999) {
            break;
        }
        code = code * 10 + (c - '0');
    }
    return code;
}

std::vector<std::string> SplitRecipients(std::string_view text) {
    std::vector<std::string> recipients;
    for (size_t i = 0;; ++i) {
        const std::optional<std::string_view> token = GetToken(text, kRecipientSeparators, i);
        if (!token) {
            return recipients;
        }
        recipients.emplace_back(*token);
    }
}

std::optional<std::string> ExtractAddress(std::string_view text, size_t capacity) {
    if (text.size() < 3) {
        return std::nullopt;
    }
    std::string_view address;
    bool quoted = false;
    size_t open = std::string_view::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            quoted = !quoted;
        } else if (text[i] == '<' && !quoted) {
            open = i;
            break;
        }
    }
    if (open != std::string_view::npos) {
        const std::string_view rest = text.substr(open + 1);
        // Without a closing '>' find gives npos and the whole remainder is the address.
        address = rest.substr(0, rest.find('>'));
    } else {
        const size_t start = text.find_first_not_of(' ');
        if (start != std::string_view::npos) {
            const std::string_view rest = text.substr(start);
            address = rest.substr(0, rest.find(' '));
        }
    }
    return address.size() < capacity ? std::string(address) : std::string();
}

std::string FormatMailDate(const std::tm& local, long eastOfUtcSeconds) {
    const char sign = eastOfUtcSeconds < 0 ? '-' : '+';
    const long offset = std::labs(eastOfUtcSeconds);
    // A day or month outside its table falls back to entry 0, which keeps the lookups below in
    // bounds.
    const int weekday = local.tm_wday >= 0 && local.tm_wday < 7 ? local.tm_wday : 0;
    const int month = local.tm_mon >= 0 && local.tm_mon < 12 ? local.tm_mon : 0;
    std::array<char, 64> text{};
    // The sign is printed on its own, so the divisions work on a positive offset: 19800 seconds
    // gives 5 and 1800 / 60 = 30, printed as +0530.
    std::snprintf(text.data(), text.size(), "%s, %2.2d %s %d %2.2d:%2.2d:%2.2d %c%2.2ld%2.2ld",
                  kDays[static_cast<size_t>(weekday)], local.tm_mday,
                  kMonths[static_cast<size_t>(month)], local.tm_year + 1900, local.tm_hour,
                  local.tm_min, local.tm_sec, sign, offset / 3600, offset % 3600 / 60);
    return text.data();
}

std::string MailDate(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    // tm_gmtoff is the offset in force at that moment, daylight saving included.
    return FormatMailDate(local, local.tm_gmtoff);
}

std::string GetDateString() {
    return MailDate(std::time(nullptr));
}

}  // namespace pv::mail
