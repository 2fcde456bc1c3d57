/*
 * Pins down how a camera's reply is understood from its text alone, with no socket involved: the
 * body length in the header, the outcome of a command post, whether a status is accepted, and
 * where the header ends. A length comes back as a kind plus a value, and a caller with more room
 * than the default of 9999 bytes passes its own limit.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "imagecontrol/http/http_reply.h"

namespace pv::http {
namespace {

TEST(BodyLengthHeader, Variants) {
    struct Case {
        std::string header;
        BodyLength::Kind kind;
        size_t value;
    };
    // The value must be plain decimal digits, with blanks around them tolerated: "9 " reads as 9,
    // while "1 2", "-5" and "12abc" are refused. 9999 is the last length inside the default limit
    // and 10000 the first beyond it. One unreadable field spoils the reply even if a second field
    // holds a good number.
    const Case cases[] = {
        {"HTTP/1.0 200 OK\r\nContent-Length: 12\r\n\r\n", BodyLength::Valid, 12},
        {"HTTP/1.0 200 OK\r\nContent-length:7\r\n\r\n", BodyLength::Valid, 7},
        // One field in any letter case; two that disagree make the reply
        // unusable, two that agree do not.
        {"HTTP/1.0 200 OK\r\ncontent-length: 5\r\n\r\n", BodyLength::Valid, 5},
        {"HTTP/1.0 200 OK\r\nCONTENT-LENGTH:6\r\n\r\n", BodyLength::Valid, 6},
        {"HTTP/1.0 200 OK\r\nContent-length: 7\r\nContent-Length: 9\r\n\r\n", BodyLength::Unusable,
         0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 9\r\nContent-length: 7\r\n\r\n", BodyLength::Unusable,
         0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 9\r\ncontent-length:9 \r\n\r\n", BodyLength::Valid, 9},
        {"HTTP/1.0 200 OK\r\nContent-length: x\r\nContent-Length: 9\r\n\r\n", BodyLength::Unusable,
         0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 9999\r\n\r\n", BodyLength::Valid, 9999},
        {"HTTP/1.0 200 OK\r\n\r\n", BodyLength::Absent, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 10000\r\n\r\n", BodyLength::Unusable, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 99999999999999999999999\r\n\r\n", BodyLength::Unusable,
         0},
        {"HTTP/1.0 200 OK\r\nContent-Length: -5\r\n\r\n", BodyLength::Unusable, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 12abc\r\n\r\n", BodyLength::Unusable, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: \r\n\r\n", BodyLength::Unusable, 0},
        {"HTTP/1.0 200 OK\r\nContent-Length: 1 2\r\n\r\n", BodyLength::Unusable, 0},
    };
    for (const Case& c : cases) {
        BodyLength length = FindBodyLength(c.header);
        EXPECT_EQ(length.kind, c.kind) << c.header;
        // Checked for the other kinds too: Absent and Unusable must come with the value 0.
        EXPECT_EQ(length.value, c.value) << c.header;
    }
}

TEST(BodyLengthHeader, ACallerMayReadIntoALargerBuffer) {
    const std::string header = "HTTP/1.0 200 OK\r\nContent-Length: 150000\r\n\r\n";
    EXPECT_EQ(FindBodyLength(header).kind, BodyLength::Unusable);
    BodyLength frame = FindBodyLength(header, 200000);
    EXPECT_EQ(frame.kind, BodyLength::Valid);
    EXPECT_EQ(frame.value, 150000u);
    // The limit is inclusive, so 149999 is one too small for a length of 150000.
    EXPECT_EQ(FindBodyLength(header, 149999).kind, BodyLength::Unusable);
    // With SIZE_MAX as limit, nothing but the overflow of the number itself can refuse it; the
    // digits must not wrap round to a small length.
    EXPECT_EQ(FindBodyLength("Content-Length: 99999999999999999999999\r\n", SIZE_MAX).kind,
              BodyLength::Unusable);
}

// 200 and 204 give -1, the refusals 400, 405, 406 and 409 give their own number, and another
// status or an empty reply gives 0. The text may stop in the middle of a word, so a match must not
// depend on the full reason phrase.
TEST(CommandReply, FirstMatchingTextDecides) {
    struct Case {
        std::string reply;
        int result;
    };
    const Case cases[] = {
        {"HTTP/1.0 204 No Content\r\n", -1}, {"HTTP/1.0 200 OK\r\n\r\n", -1},
        {"HTTP/1.1 406 Not Acceptab", 406},  {"HTTP/1.0 400 Bad Request", 400},
        {"HTTP/1.1 405 Not Allowed", 405},   {"HTTP/1.0 409 Conflict\r\n", 409},
        {"HTTP/1.0 500 Server Error", 0},    {"", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PostTextResult(c.reply), c.result) << c.reply;
    }
}

TEST(StatusBytes, AcceptanceAndHeaderEnd) {
    // The status is judged on the first 16 bytes of the reply, which is why these texts break off.
    // The second argument names one more status to accept; empty adds none.
    EXPECT_TRUE(StatusAccepted("HTTP/1.0 200 OK\r", ""));
    EXPECT_TRUE(StatusAccepted("HTTP/1.0 204 No ", ""));
    EXPECT_FALSE(StatusAccepted("HTTP/1.0 401 Una", ""));
    EXPECT_FALSE(StatusAccepted("HTTP/1.1 302 Fou", ""));
    EXPECT_TRUE(StatusAccepted("HTTP/1.1 302 Fou", "302"));
    // The result is the offset just behind the blank line: 15 characters of status plus 4 for the
    // two line ends make 19.
    EXPECT_EQ(HeaderEnd("HTTP/1.0 200 OK\r\n\r\nbody"), 19u);
    EXPECT_FALSE(HeaderEnd("HTTP/1.0 200 OK\r\n"));
    // Counts the bytes at the end of the text that may be the start of CR LF CR LF. A reader that
    // stops there needs the count to recognise an end split over two reads.
    EXPECT_EQ(PartialHeaderEnd("abc\r"), 1u);
    EXPECT_EQ(PartialHeaderEnd("abc\r\n"), 2u);
    EXPECT_EQ(PartialHeaderEnd("abc\r\n\r"), 3u);
    EXPECT_EQ(PartialHeaderEnd("abc\n"), 0u);
}

}  // namespace
}  // namespace pv::http
