// What the request layer reads out of a camera's reply: acceptance of the
// status bytes, the end of the header, the announced body length and the
// command status of a short POST reply. Every search stays inside the bytes
// received.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace pv::http {

inline constexpr std::string_view kHeaderEnd = "\r\n\r\n";
// The longest body the reply store takes (10,000 bytes with its terminator).
inline constexpr size_t kReplyStoreChars = 9999;

bool Contains(std::string_view text, std::string_view needle);

// The status bytes are accepted when they hold "200" or "20", or the
// caller's extra text when it is not empty.
bool StatusAccepted(std::string_view status, std::string_view extraAccepted);

// Offset just behind the first CR LF CR LF, if any.
std::optional<size_t> HeaderEnd(std::string_view reply);

// How many leading bytes of a header end with a partial terminator, so a
// reader knows how much of CR LF CR LF is still to come (0 to 3).
size_t PartialHeaderEnd(std::string_view bytes);

struct BodyLength {
    enum Kind { Absent, Valid, Unusable } kind = Absent;
    size_t value = 0;
};

// The value of the Content-Length field (its name in any letter case), read
// up to the next CR LF as a decimal number with optional blanks around it. A
// value that is not a number, negative or above `maxLength` (the buffer it is
// read into) is Unusable, and so are two Content-Length fields with
// different values.
BodyLength FindBodyLength(std::string_view header, size_t maxLength = kReplyStoreChars);

// The result of a command POST from the first bytes of its reply: -1 for
// "HTTP/1.0 204 No Content" or "200", 400 to 409 for those codes, else 0.
int PostTextResult(std::string_view reply);

}  // namespace pv::http
