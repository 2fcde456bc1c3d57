/*
 * Finds a named field in raw HTTP header bytes and reads Content-Length under rules the caller
 * chooses in a LengthDialect. ReadContentLength gets the field from FindHeaderField, looks for
 * repeats if the dialect covers the whole header, then passes the text to the strict or the
 * lenient number reader. Its answer is a status with a value, so a caller has to check the status
 * before using the number. Nothing is kept between calls.
 */
#include "imagecontrol/http/header_reader.h"

#include <string>

#include "pv/base/byte_reader.h"
#include "pv/base/text.h"

namespace pv::http {

namespace {

using base::TrimBlanks;

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kContentLength = "Content-Length";

// The digits-only reading: the value, or nullopt for any other text or a
// value above `max`.
std::optional<int64_t> DigitsValue(std::string_view text, int64_t max) {
    const std::string_view digits = TrimBlanks(text);
    if (digits.empty()) {
        return std::nullopt;
    }
    int64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const int64_t digit = c - '0';
        // Tests value * 10 + digit against max without computing it. With max 100, "101" stops at
        // its last digit because 10 > (100 - 1) / 10 = 9, while "100" passes because 10 is not
        // above 10.
        if (value > (max - digit) / 10) {
            return std::nullopt;  // above the maximum, and never an overflow
        }
        value = value * 10 + digit;
    }
    return value;
}

}  // namespace

std::optional<HeaderField> FindHeaderField(std::string_view bytes, std::string_view name,
                                           std::size_t from) {
    base::ByteReader reader(bytes);
    const std::string needle = std::string(name) + ":";
    // The match offset counts from the reader's current place, not from the start of bytes, which
    // is why the skip below adds only the needle's length to it.
    const std::optional<std::size_t> found =
        reader.skip(from) ? reader.findIgnoringCase(needle) : std::nullopt;
    if (!found) {
        return std::nullopt;
    }
    reader.skip(*found + needle.size());
    const std::size_t at = reader.position();
    HeaderField field;
    field.valueStart = at;
    const std::optional<std::string_view> line = reader.takeUntil(kCrLf);
    field.lineEnded = line.has_value();
    field.value = line ? *line : reader.restText();
    // Leaves the line end out, so a search for a repeated field can resume here and still move
    // forward.
    field.valueEnd = at + field.value.size();
    return field;
}

int32_t LeadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    int32_t value = 0;
    // Nine digits at most keep the value within int32_t: "1234567890" reads as 123456789. Reading
    // stops at the first other character, so "-12abc" gives -12 and text without digits gives 0.
    for (int digits = 0; i < text.size() && digits < 9 && text[i] >= '0' && text[i] <= '9';
         ++i, ++digits) {
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

ContentLength ReadContentLength(std::string_view bytes, const LengthDialect& dialect) {
    ContentLength length;
    const std::optional<HeaderField> field = FindHeaderField(bytes, kContentLength);
    if (!field || (dialect.emptyIsAbsent && field->value.empty())) {
        return length;
    }
    length.lineEnd = field->valueEnd;
    // Without a line end the value may be cut short, as "12" would be from "1234".
    if (dialect.lineEndRequired && !field->lineEnded) {
        length.status = ContentLength::kNoLineEnd;
        return length;
    }
    if (dialect.wholeHeader) {
        for (std::optional<HeaderField> other =
                 FindHeaderField(bytes, kContentLength, field->valueEnd);
             other; other = FindHeaderField(bytes, kContentLength, other->valueEnd)) {
            // Repeats are compared as trimmed text, not as numbers: "10" and " 10" agree, "10" and
            // "010" conflict.
            if (TrimBlanks(other->value) != TrimBlanks(field->value)) {
                length.status = ContentLength::kConflict;
                return length;
            }
        }
    }
    const std::string_view text = field->value;
    // The size includes blanks after the colon, so " 10" counts as three characters. A
    // maxTextLength of 0 means no limit.
    if (text.empty() || (dialect.maxTextLength != 0 && text.size() > dialect.maxTextLength)) {
        length.status = ContentLength::kBadText;
        return length;
    }
    int64_t value = 0;
    if (dialect.number == LengthDialect::Number::kLeadingNumber) {
        value = LeadingNumber(text);
    } else if (const std::optional<int64_t> digits = DigitsValue(text, dialect.maxValue)) {
        value = *digits;
    } else {
        // Not a plain number, or one above the maximum that would overflow
        // the reading.
        length.status = TrimBlanks(text).find_first_not_of("0123456789") == std::string_view::npos
                            ? ContentLength::kOutOfRange
                            : ContentLength::kBadText;
        return length;
    }
    length.value = value;
    // LeadingNumber knows nothing of the dialect's bounds, so they are applied here. The value
    // stays filled in even when it is out of range.
    length.status = value < dialect.minValue || value > dialect.maxValue
                        ? ContentLength::kOutOfRange
                        : ContentLength::kValid;
    return length;
}

}  // namespace pv::http
