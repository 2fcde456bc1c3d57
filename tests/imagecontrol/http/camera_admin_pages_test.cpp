// The administration pages of families 1 and 2 as pure functions: the exact
// request bytes straight and through the proxy, the replies of the clock,
// the image settings and the device information judged by table.
#include "imagecontrol/http/camera_admin_pages.h"

#include <gtest/gtest.h>

#include <vector>

namespace pv::http {
namespace {

// Checks two groups of pure functions: builders that turn HttpSettings into the exact request
// text, and parsers that turn a reply into values or into no result. The tests start from the
// settings made here, and kAuth below is derived from the same user name and password, so the two
// must change together. A builder returns no request when a text would break its lines. The clock
// parser returns a kind, because its caller has to tell a refusal from a reply that is not
// complete; the other parsers return an optional.
HttpSettings Settings() {
    HttpSettings s;
    s.remoteHost = "10.1.2.3";
    s.remotePort = 81;
    s.userName = "admin";
    s.password = "secret";
    return s;
}

// Base64 of the user name, a colon and the password from Settings().
constexpr const char* kAuth = "Authorization: Basic YWRtaW46c2VjcmV0\r\n";

TEST(AdminRequests, StraightAndThroughTheProxy) {
    const HttpSettings s = Settings();
    // The true selects the proxy form: the request line then carries the full address with the
    // port, and the Host line has the host alone. This request names the user as its agent, unlike
    // the ones below.
    EXPECT_EQ(IdentifiedGetRequest("/CONFIG.CGI", s, true),
              std::string("GET HTTP://10.1.2.3:81/CONFIG.CGI HTTP/1.0\r\n"
                          "Proxy-Connection: Keep-Alive\r\nHost: 10.1.2.3\r\n"
                          "User-Agent: admin\r\n") +
                  kAuth + "\r\n");
    // The clock query: the proxy lines follow the request line directly.
    IoControlExtras extras;
    // Given without a line end; the builder adds CR LF and puts the line directly before the
    // authorization.
    extras.lineBeforeAuth = "Content-length:0";
    EXPECT_EQ(IoControlRequest("GET", "Datetime", s, true, extras),
              std::string("GET HTTP://10.1.2.3:81/IOCONTROL.CGI?CGIQUaere=Datetime HTTP/1.0\r\n"
                          "Proxy-Connection: Keep-Alive\r\nHost: 10.1.2.3\r\n"
                          "User-Agent: agent name\r\nContent-length:0\r\n") +
                  kAuth + "\r\n");
    // Without the proxy, only the path is sent and both proxy lines are left out.
    EXPECT_EQ(IoControlRequest("POST", "Factory", s, false),
              std::string("POST /IOCONTROL.CGI?CGIQUaere=Factory HTTP/1.0\r\n"
                          "User-Agent: agent name\r\n") +
                  kAuth + "\r\n");
    const std::vector<uint8_t> block(4786, 0x41);
    const std::optional<std::string> post = ConfigPostRequest(s, true, block);
    ASSERT_TRUE(post);
    const std::string head = std::string(
                                 "POST HTTP://10.1.2.3:81/CONFIG.CGI HTTP/1.0\r\n"
                                 "Content-Length: 8192\r\n"
                                 "Proxy-Connection: Keep-Alive\r\nHost: 10.1.2.3\r\n"
                                 "User-Agent: agent name\r\n") +
                             kAuth + "\r\n";
    EXPECT_EQ(post->substr(0, head.size()), head);
    EXPECT_EQ(post->size(), head.size() + 8192) << "the block zero-padded to eight pages";
    // The 4786 bytes of the block are followed by 3406 zero bytes, which makes the 8192 announced
    // in the header.
    EXPECT_EQ(post->back(), '\0');
}

TEST(AdminRequests, LineBreaksInTextsAreRefused) {
    HttpSettings s = Settings();
    // The name goes into the User-Agent line as it is, so its line break would turn the rest into
    // a header of its own.
    s.userName = "admin\r\nX-Extra: 1";
    EXPECT_EQ(IdentifiedGetRequest("/DevInfo.CGI", s, false), std::nullopt);
    s = Settings();
    s.remoteHost = "10.1.2.3\r\nX: 1";
    // The proxy form is used here because it writes the host into the request line and the Host
    // line.
    EXPECT_EQ(IoControlRequest("GET", "Image", s, true), std::nullopt);
    EXPECT_EQ(ConfigPostRequest(s, true, {}), std::nullopt);
}

struct ClockCase {
    const char* name;
    std::string reply;
    ClockReplyKind kind;
    // Year, month, day, hour, minute, second; looked at only when the kind is Read. The 16-bit
    // type is why a year of 40000 is not accepted.
    std::array<int16_t, 6> values;
};

TEST(ClockReply, Table) {
    // The closing CR LF is required because a last number without it might still have digits to
    // come. A refusal code counts only near the start: in "HTTP/1.0 500 Error   401" the 401
    // begins at offset 21 and is ignored. Incomplete also covers replies that can never become a
    // reading, such as the 404.
    const ClockCase cases[] = {
        {"read",
         "HTTP/1.0 200 OK\r\n\r\nDate_manual=2026-1-31&Time_manual=23:5:9\r\n",
         ClockReplyKind::Read,
         {2026, 1, 31, 23, 5, 9}},
        {"not yet ended",
         "HTTP/1.0 200 OK\r\n\r\nDate_manual=2026-1-31&Time_manual=23:5:9",
         ClockReplyKind::Incomplete,
         {}},
        {"status line only", "HTTP/1.0 200 OK\r\n", ClockReplyKind::Incomplete, {}},
        {"refused 401", "HTTP/1.0 401 Unauthorized\r\n\r\n", ClockReplyKind::Refused, {}},
        {"refused 407", "HTTP/1.0 407 Proxy Auth\r\n\r\n", ClockReplyKind::Refused, {}},
        {"401 after 20 bytes", "HTTP/1.0 500 Error   401\r\n\r\n", ClockReplyKind::Incomplete, {}},
        {"password error", "HTTP/1.0 200 OK\r\n\r\nPassword Error", ClockReplyKind::Refused, {}},
        {"empty number",
         "HTTP/1.0 200 OK\r\n\r\nDate_manual=-1-31&Time_manual=23:5:9\r\n",
         ClockReplyKind::Incomplete,
         {}},
        {"above 32767",
         "HTTP/1.0 200 OK\r\n\r\nDate_manual=40000-1-31&Time_manual=23:5:9\r\n",
         ClockReplyKind::Incomplete,
         {}},
        {"no 200",
         "HTTP/1.0 404 Not Found\r\n\r\nDate_manual=2026-1-31&Time_manual=23:5:9\r\n",
         ClockReplyKind::Incomplete,
         {}},
    };
    for (const ClockCase& c : cases) {
        const ClockReply got = ParseClockReply(c.reply);
        EXPECT_EQ(got.kind, c.kind) << c.name;
        if (c.kind == ClockReplyKind::Read) {
            EXPECT_EQ(got.values, c.values) << c.name;
        }
    }
}

TEST(ImageReply, NeedsTheStatusAndAllSevenNumbers) {
    const std::string body =
        "Video_Mode=1&Compress=2&Frame_Rate=30&Bright_cntl=4&Contrast_cntl=5&Hue_cntl=6&"
        "Light_Freq=60\r\n";
    EXPECT_EQ(ParseImageReply("HTTP/1.0 200 OK\r\nServer: x\r\n\r\n" + body),
              (ImageValues{1, 2, 30, 4, 5, 6, 60}));
    EXPECT_EQ(ParseImageReply("HTTP/1.0 200 OK\r\n\r\n" + body.substr(0, body.size() - 2)),
              std::nullopt)
        << "the last number ends with CR LF";
    EXPECT_EQ(ParseImageReply("HTTP/1.0 204 No Content\r\n\r\n" + body), std::nullopt);
    std::string missing = body;
    // 10 is the length of "Hue_cntl=6". The name stays and only its number goes, and that one gap
    // discards the other six values too.
    missing.replace(missing.find("Hue_cntl=6"), 10, "Hue_cntl=");
    EXPECT_EQ(ParseImageReply("HTTP/1.0 200 OK\r\n\r\n" + missing), std::nullopt);
}

TEST(PageHeads, LengthsDecideNothingBeyondTheirBounds) {
    // The device information head is judged only once 256 bytes have come; 300 blanks get past
    // that limit, so the length alone decides.
    const std::string pad(300, ' ');
    EXPECT_EQ(
        ParseDevInfoHead("HTTP/1.0 200 OK\r\nContent-Length: 228\r\n\r\n" + pad)->contentLength,
        228u);
    // One value below the range, one above it, and one of 23 digits that no 64-bit number can
    // hold.
    for (const char* length : {"0", "1001", "99999999999999999999999"}) {
        EXPECT_EQ(ParseDevInfoHead(std::string("HTTP/1.0 200 OK\r\nContent-Length: ") + length +
                                   "\r\n\r\n" + pad),
                  std::nullopt)
            << length;
    }
    EXPECT_EQ(ParseDevInfoHead("HTTP/1.0 200 OK\r\nContent-Length: 228\r\n\r\n"), std::nullopt)
        << "fewer than 256 bytes";
    // The configuration head has no minimum size: the blank line and a usable length are enough,
    // as the next two cases show by leaving out one of them each.
    EXPECT_EQ(ParseConfigHead("HTTP/1.0 200 OK\r\nContent-Length: 8192\r\n\r\n")->contentLength,
              8192u);
    EXPECT_EQ(ParseConfigHead("HTTP/1.0 200 OK\r\nContent-Length: 8192\r\n"), std::nullopt);
    EXPECT_EQ(ParseConfigHead("HTTP/1.0 200 OK\r\n\r\n"), std::nullopt);
    EXPECT_EQ(ParseConfigHead("HTTP/1.0 200 OK\r\nContent-Length: 123456789012345678901\r\n\r\n"),
              std::nullopt)
        << "more than 20 digits";
}

}  // namespace
}  // namespace pv::http
