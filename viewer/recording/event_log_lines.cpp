/*
 * Builds the texts of the event log: the date column, one file line, the file and folder names,
 * and the conversion of a line to the file's code page.
 */
#include "viewer/recording/event_log_lines.h"

#include <ctime>

#include "pv/common/ansi_code_page.h"
#include "pv/common/utf.h"
#include "pv/viewer/core/date_text.h"

namespace pv::viewer {

namespace {

std::tm LocalTime(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

std::string OneLine(const std::string& field) {
    std::string line = field;
    // Replacement is character for character, so a carriage return and line feed pair becomes two
    // blanks.
    for (char& ch : line) {
        if (ch == '\r' || ch == '\n') {
            ch = ' ';
        }
    }
    return line;
}

}  // namespace

std::string EventDateText(std::chrono::system_clock::time_point when) {
    return LocalDateTimeText(when);
}

std::string TwoDigits(int value) {
    if (value >= 1 && value <= 9) {
        return "0" + std::to_string(value);
    }
    return std::to_string(value);
}

std::string EventLogLine(const std::string& date, const std::string& address,
                         const std::string& event) {
    static constexpr const char* kSeparator = "     ";
    return OneLine(date) + kSeparator + OneLine(address) + kSeparator + OneLine(event);
}

std::string EventLogFileName(std::chrono::system_clock::time_point when) {
    const std::tm local = LocalTime(when);
    // tm_year counts from 1900 and tm_mon from 0: for 5 March 2024 they hold 124 and 2, which
    // gives "20240305.Log".
    return TwoDigits(local.tm_year + 1900) + TwoDigits(local.tm_mon + 1) +
           TwoDigits(local.tm_mday) + ".Log";
}

std::filesystem::path EventLogFolder(const std::filesystem::path& dataFolder, int position) {
    return dataFolder / "Log" / ("Cam" + std::to_string(position) + "Log");
}

std::string ToAnsi(const std::string& utf8) {
    const common::AnsiCodePage& page = common::AnsiCodePage::Windows1252();
    std::string bytes;
    for (const char16_t unit : common::Utf8ToUtf16(utf8)) {
        // The code comes back as a signed 16-bit value. Zero or above is written as one byte; a
        // negative one is a two-byte code, high byte first: -32448 is 0x8140 and becomes 0x81,
        // 0x40.
        const std::int16_t code = page.Asc(unit);
        if (code >= 0) {
            bytes.push_back(static_cast<char>(code));
        } else {
            const auto word = static_cast<std::uint16_t>(code);
            bytes.push_back(static_cast<char>(word >> 8));
            bytes.push_back(static_cast<char>(word & 0xff));
        }
    }
    return bytes;
}

}  // namespace pv::viewer
