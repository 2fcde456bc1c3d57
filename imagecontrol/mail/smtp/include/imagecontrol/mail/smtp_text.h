// The pure parts of the SMTP dialogue: reply lines, recipient lists and
// addresses, the Date header's value.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv::mail {

// A reply line whose fourth character is '-' announces more lines.
bool IsContinuationLine(std::string_view line);

// The reply code of a line: its leading digits up to the first space (0 when
// there are none).
int ReplyCodeOf(std::string_view line);

// A recipient text split at CR, LF, TAB and comma, in order; spaces stay in
// a recipient, runs of separators give no empty entries.
std::vector<std::string> SplitRecipients(std::string_view text);

// The address of a recipient written as a display name with the address in
// angle brackets, or as a bare address: the text after the first '<' that is
// not inside double quotes, up to the next '>'; otherwise the first run of
// characters up to a space (leading spaces skipped). nullopt for a text
// shorter than 3 characters; an address of `capacity` characters or more
// gives the empty text.
std::optional<std::string> ExtractAddress(std::string_view text, size_t capacity = 1001);

// "Sun, 05 Mar 2023 07:08:09 +0530": the local time `local` whose offset east
// of UTC is `eastOfUtcSeconds`, with English day and month names.
std::string FormatMailDate(const std::tm& local, long eastOfUtcSeconds);

// The Date header's value for a moment, in local time.
std::string MailDate(std::time_t when);

// The Date header's value for now.
std::string GetDateString();

}  // namespace pv::mail
