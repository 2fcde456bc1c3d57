// The one reader of the header fields of camera replies, on the bounded byte
// reader. A field name matches regardless of letter case, as HTTP defines
// header names ("Content-Length", "Content-length" and "content-length" are
// one field). What each camera family makes of a value is its dialect, given
// as data: the Content-Length rules of the CGI replies, of the picture
// streams of families 1, 2 and 50, and of the family-4 replies differ.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pv::http {

// One "Name:" found in the bytes, and the value behind it.
struct HeaderField {
    std::size_t valueStart = 0;  // offset just behind the colon
    std::size_t valueEnd = 0;    // offset of the CR LF ending the value, or the end of the bytes
    bool lineEnded = false;      // a CR LF ends the value
    std::string_view value;      // the bytes from valueStart to valueEnd, as they are
};

// The first field `name` (given without its colon) at or behind `from`. The
// text "name:" is searched anywhere in the bytes, as the cameras' dialects
// do, with letters matched regardless of case.
std::optional<HeaderField> FindHeaderField(std::string_view bytes, std::string_view name,
                                           std::size_t from = 0);

// The decimal value at the start of a text as atoi reads it (leading blanks,
// a sign, digits up to the first other character; at most 9 digits).
int32_t LeadingNumber(std::string_view text);

// How a family reads the value of Content-Length.
struct LengthDialect {
    enum class Number {
        kDigits,         // decimal digits with blanks around them, nothing else
        kLeadingNumber,  // the number at the start of the text (LeadingNumber)
    };
    Number number = Number::kDigits;
    std::size_t maxTextLength = 0;  // longest value text (its blanks included); 0: any
    int64_t minValue = 0;
    int64_t maxValue = 0;
    bool lineEndRequired = false;  // a value without its CR LF is kNoLineEnd
    bool emptyIsAbsent = false;    // an empty value text counts as no field
    // The bytes are one whole header, so a second Content-Length with another
    // value is a contradiction (kConflict); otherwise only the first counts
    // (a picture stream's window may already hold the next picture's header).
    bool wholeHeader = false;
};

struct ContentLength {
    enum Status {
        kAbsent,      // no Content-Length field
        kValid,       // `value` holds the length
        kNoLineEnd,   // no CR LF behind the value (when the dialect requires one)
        kBadText,     // the text is empty, too long or not a number of the dialect
        kOutOfRange,  // the number lies outside the dialect's range
        kConflict,    // two Content-Length fields with different values
    };
    Status status = kAbsent;
    int64_t value = 0;        // the length; the number read when it is kOutOfRange
    std::size_t lineEnd = 0;  // offset of the CR LF behind the value (or the end of the bytes)
};

ContentLength ReadContentLength(std::string_view bytes, const LengthDialect& dialect);

}  // namespace pv::http
