// The texts of the HTTP camera streams as the fetchers read them: the
// first reply's status, the picture length line, where a picture starts and
// the pan/tilt position in a picture header. Pure functions over the bytes
// received, so every deviation is an error value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pv::imagecontrol::fetch {

inline constexpr int32_t kMaxPictureLength = 100000;

// The status line every stream reply must carry, with its CR LF.
inline constexpr std::string_view kOkStatus = "HTTP/1.0 200 OK\r\n";

// The result of a first reply without the OK status, by the text it holds:
// "400" 3, "401" 5, "403" 4 (tested in this order), anything else 0.
int RefusalResult(std::string_view reply);

// The status code of a reply's status line ("HTTP/<version> <code>"), or 0
// when the text does not start with one.
int ReplyStatusCode(std::string_view reply);

// A reply that ended (time-out or close) before its first part was complete:
// the refusal result when it starts with an HTTP status line other than the
// OK status, else nullopt (nothing usable arrived).
std::optional<int> ShortReplyRefusal(std::string_view reply);

struct LengthLine {
    enum Status {
        kOk,
        kMissing,     // no "Content-length:" (its name in any letter case)
        kNoLineEnd,   // no CR LF behind it
        kBadText,     // the value text is not 1 to 6 characters long
        kOutOfRange,  // the value is not 1..100,000
    } status = kMissing;
    int32_t length = 0;
    std::size_t lineEnd = 0;  // offset of the CR LF that ends the line
};

// The "Content-length:" line of a picture header; the name matches in any
// letter case.
LengthLine FindLengthLine(std::string_view bytes);

// The first reply of a stream with length lines (families 1, 2 and 50) once
// its header part is held: its length line, or the result that ends the
// session (the refusal result of a reply without the OK status,
// kFetchSessionEnded for a length out of range, kFetchNoSession for no usable
// length line).
struct FirstReply {
    std::optional<int> failure;
    LengthLine line;
};
FirstReply CheckFirstReply(std::string_view reply);

// Families 1 and 2, first picture: the offset behind "image/jpeg" CR LF CR LF,
// searched from `from`.
std::optional<std::size_t> CgiPictureStart(std::string_view bytes, std::size_t from);
// Every later picture: the offset behind the first CR LF CR LF from `from`.
std::optional<std::size_t> HeaderEndFrom(std::string_view bytes, std::size_t from);
// Family 50, first picture: exactly one more header line follows the length
// line; the picture starts 4 bytes behind that line's CR LF.
std::optional<std::size_t> PeerPictureStart(std::string_view bytes, std::size_t lengthLineEnd);

// The pan/tilt position of a family-2 picture header.
struct PanTiltText {
    enum Status {
        kNone,       // no "Date:" and "_PT_", or no '_' behind the X text
        kBadLength,  // the X text is not 1 to 3 characters long
        kOk,
    } status = kNone;
    int32_t x = 0;
    int32_t y = 0;
};
PanTiltText ParsePanTilt(std::string_view header);

}  // namespace pv::imagecontrol::fetch
