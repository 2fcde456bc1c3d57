// The stream texts of the HTTP camera families, one table per question the
// fetchers ask of the bytes received.
#include <gtest/gtest.h>

#include "imagecontrol/fetch/stream_dialect.h"

namespace pv::imagecontrol::fetch {
namespace {

// Table-driven checks of the questions a fetcher puts to received text: where the length line is
// and what it says, whether the first reply is a refusal, where the picture begins, and which pan
// and tilt position a header carries. The answers build on each other: FindLengthLine yields a
// status, a length and lineEnd, and the picture-start functions continue from lineEnd. No socket
// takes part; the inputs are literals handed straight to the functions.
TEST(StreamDialect, LengthLine) {
    struct Case {
        const char* text;
        LengthLine::Status status;
        int32_t length;
    };
    // The limit on the text behind the colon counts characters, a leading space included: "100000"
    // is six and is read, " 100000" is seven and is kBadText although the number itself is
    // allowed. The value must lie in 1 to 100000; 100001 is still reported with its length, and
    // "abc" reads as 0.
    const Case cases[] = {
        {"--b\r\nContent-length: 4096\r\nContent-Type: image/jpeg\r\n\r\n", LengthLine::kOk, 4096},
        {"Content-length:1\r\n", LengthLine::kOk, 1},
        {"Content-length: 99999\r\n", LengthLine::kOk, 99999},
        {"Content-length:100000\r\n", LengthLine::kOk, 100000},
        {"Content-length:100001\r\n", LengthLine::kOutOfRange, 100001},
        {"Content-length: 0\r\n", LengthLine::kOutOfRange, 0},
        {"Content-length: abc\r\n", LengthLine::kOutOfRange, 0},
        {"Content-length: 1234567\r\n", LengthLine::kBadText, 0},  // seven characters
        {"Content-length: 100000\r\n", LengthLine::kBadText, 0},
        {"Content-length:\r\n", LengthLine::kBadText, 0},
        // Header names match in any letter case.
        {"Content-Length: 4096\r\n", LengthLine::kOk, 4096},
        {"CONTENT-LENGTH:12\r\n", LengthLine::kOk, 12},
        {"Content-Lengthy: 4096\r\n", LengthLine::kMissing, 0},
        {"Content-length: 4096", LengthLine::kNoLineEnd, 0},
        {"", LengthLine::kMissing, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.text);
        const LengthLine line = FindLengthLine(k.text);
        EXPECT_EQ(line.status, k.status);
        if (k.status == LengthLine::kOk || k.status == LengthLine::kOutOfRange) {
            EXPECT_EQ(line.length, k.length);
        }
    }
    // A zero byte before the line does not hide it.
    const std::string withZero = std::string("ab\0cd", 5) + "Content-length: 77\r\n";
    // The explicit 5 keeps the zero byte and "cd" in the string; built from the literal alone it
    // would end at "ab" and this check would show nothing.
    EXPECT_EQ(FindLengthLine(withZero).length, 77);
}

TEST(StreamDialect, FirstReplyStatus) {
    struct Case {
        const char* reply;
        int refusal;                // RefusalResult
        // 0 is a complete status line that is no refusal, such as 404. No value means no verdict:
        // the stream's own OK line, text that is no status line, or a line not yet ended.
        std::optional<int> short_;  // ShortReplyRefusal
    };
    const Case cases[] = {
        {"HTTP/1.0 400 Bad Request\r\n\r\n", 3, 3},
        {"HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic\r\n\r\n", 5, 5},
        {"HTTP/1.1 403 Forbidden\r\n\r\n<html>403</html>", 4, 4},
        {"HTTP/1.0 404 Not Found\r\n\r\n", 0, 0},
        {"HTTP/1.0 503 Service Unavailable\r\n\r\n", 0, 0},
        {"HTTP/1.1 200 OK\r\n\r\n", 0, 0},  // only the 1.0 OK line is the stream's
        {"HTTP/1.0 200 OK\r\nContent-length: 5\r\n", 0, std::nullopt},
        {"garbage", 0, std::nullopt},
        {"", 0, std::nullopt},
        {"HTTP/1.0 401", 5, std::nullopt},  // no complete status line yet
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.reply);
        // RefusalResult does not wait for the line end: "HTTP/1.0 401" already gives 5 here, while
        // ShortReplyRefusal still has no answer.
        EXPECT_EQ(RefusalResult(k.reply), k.refusal);
        EXPECT_EQ(ShortReplyRefusal(k.reply), k.short_);
    }
}

TEST(StreamDialect, PictureStarts) {
    const std::string first =
        "HTTP/1.0 200 OK\r\nContent-length: 10\r\nContent-Type: image/jpeg\r\n\r\nJPEG";
    const LengthLine line = FindLengthLine(first);
    ASSERT_EQ(line.status, LengthLine::kOk);
    EXPECT_EQ(CgiPictureStart(first, line.lineEnd), first.find("JPEG"));
    EXPECT_EQ(HeaderEndFrom(first, line.lineEnd), first.find("JPEG"));
    EXPECT_EQ(PeerPictureStart(first, line.lineEnd), first.find("JPEG"));
    // image/jpeg before the length line is not the picture start.
    const std::string before =
        "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\nContent-length: 10\r\n\r\nX";
    const LengthLine l2 = FindLengthLine(before);
    // The search begins behind the length line, where no image/jpeg follows, so there is no start
    // rather than a wrong one.
    EXPECT_EQ(CgiPictureStart(before, l2.lineEnd), std::nullopt);
    EXPECT_EQ(HeaderEndFrom(before, l2.lineEnd), before.size() - 1);
    // Family 50 takes exactly one more line: the start lies 4 bytes behind it.
    const std::string twoLines =
        "HTTP/1.0 200 OK\r\nContent-length: 10\r\nA: 1\r\nB: 2\r\n\r\nJPEG";
    const LengthLine l3 = FindLengthLine(twoLines);
    // The 4 bytes count from the CR behind "A: 1": two for that line's CR LF, two for an expected
    // blank line. Here those two are "B:", so the start falls inside the header.
    EXPECT_EQ(PeerPictureStart(twoLines, l3.lineEnd), twoLines.find("B: 2") + 2);
    // 18 is the offset of the CR behind "Content-length: 10"; the line after it has no end yet.
    EXPECT_EQ(PeerPictureStart("Content-length: 10\r\nA: 1", 18), std::nullopt);
}

TEST(StreamDialect, PanTilt) {
    struct Case {
        const char* header;
        PanTiltText::Status status;
        int x, y;
    };
    // X is the one to three characters up to the next '_'. Y is read at a fixed offset of 8 from
    // the marker's first '_', so "_PT_7_045" gives 5: its shorter X pushes "04" in front of that
    // offset.
    const Case cases[] = {
        {"Date: x _PT_123_045_\r\n", PanTiltText::kOk, 123, 45},
        {"Date: x _PT_7_045\r\n", PanTiltText::kOk, 7, 5},  // Y always 8 behind the marker
        {"Date: x _PT_1234_045\r\n", PanTiltText::kBadLength, 0, 0},
        {"Date: x _PT__045\r\n", PanTiltText::kBadLength, 0, 0},
        {"Date: x _PT_123", PanTiltText::kNone, 0, 0},   // no '_' behind X
        {"_PT_123_045_\r\n", PanTiltText::kNone, 0, 0},  // no Date:
        {"Date: x\r\n", PanTiltText::kNone, 0, 0},
        {"Date: _PT_12_4", PanTiltText::kNone, 0, 0},  // Y runs past the end
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.header);
        const PanTiltText pt = ParsePanTilt(k.header);
        EXPECT_EQ(pt.status, k.status);
        if (k.status == PanTiltText::kOk) {
            EXPECT_EQ(pt.x, k.x);
            EXPECT_EQ(pt.y, k.y);
        }
    }
}

}  // namespace
}  // namespace pv::imagecontrol::fetch
