// Camera replies in their many dialects, as the CGI GET reads them: each
// variant gives a result, a longErrCode and a stored text.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "camera_fixture.h"

namespace pv::http {
namespace {

using namespace std::chrono_literals;
using testkit::HttpResponse;

// Both markers are put in place before a call. Finding them afterwards shows that the call left
// the error code or the stored text alone.
constexpr int kUntouchedCode = 99;
constexpr const char* kUntouchedText = "before";

// One scripted reply and what must hold after the GET: its return value, the error code and the
// stored text.
struct ReplyVariant {
    std::string name;
    HttpResponse reply;
    int result;
    int longErrCode;
    std::string stored;
};

// GoogleTest finds this function through the type's namespace and prints the name in failure
// messages instead of the raw members.
void PrintTo(const ReplyVariant& v, std::ostream* os) {
    *os << v.name;
}

HttpResponse Bytes(std::string bytes) {
    HttpResponse r;
    r.bytes = std::move(bytes);
    return r;
}
// Sets the reply to go out in pieces of `chunk` bytes with a pause between them, so the reader has
// to collect the body over several reads.
HttpResponse Chunked(std::string bytes, size_t chunk) {
    HttpResponse r = Bytes(std::move(bytes));
    r.chunkSize = chunk;
    r.chunkPause = 20ms;
    return r;
}
// Holds the connection open without a single byte, so the reader sees neither data nor a close and
// must end on its own time limit.
HttpResponse Silent() {
    HttpResponse r;
    r.holdOpen = true;
    return r;
}

// Exactly as long as the largest body the store takes; one byte more in Content-Length is refused.
const std::string kBig(9999, 'z');

// The codes tell how far the exchange came. 25: the 16 status bytes did not arrive in full,
// through silence or an early close. 26: the status was refused, and those 16 bytes are stored.
// 27: the header has no end within reach or its length is unusable, and the stored text stays.
// Success returns -1 and leaves the code as it was. "Data follows" in the header fails without
// setting a code.
std::vector<ReplyVariant> Variants() {
    // A valid length cuts the body, so 3 turns "hello" into "hel"; without one, the body runs
    // until the connection closes. A body shorter than its length still succeeds with what came,
    // as "abc" does for 10. The huge length 4294967301 is 2^32 + 5, which would pass as 5 if it
    // were cut to 32 bits.
    return {
        {"LengthGiven", Bytes("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello"), -1,
         kUntouchedCode, "hello"},
        {"LengthShorterThanBody", Bytes("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nhello"), -1,
         kUntouchedCode, "hel"},
        {"NoLengthWithHeaders", Bytes("HTTP/1.0 200 OK\r\nServer: cam\r\n\r\nA=1\r\nB=2"), -1,
         kUntouchedCode, "A=1\r\nB=2"},
        // The header's end begins inside the first 16 bytes.
        {"NoLengthNoHeaders", Bytes("HTTP/1.0 200 OK\r\n\r\nA=1"), -1, kUntouchedCode, "A=1"},
        {"NoLengthNoBody", Bytes("HTTP/1.0 200 OK\r\nServer: cam\r\n\r\n"), -1, kUntouchedCode, ""},
        {"LengthInAnotherLetterCase", Bytes("HTTP/1.0 200 OK\r\ncontent-length: 4\r\n\r\nabcdef"),
         -1, kUntouchedCode, "abcd"},
        {"TwoLengthHeadersThatDisagree",
         Bytes("HTTP/1.0 200 OK\r\nContent-length: 2\r\nContent-Length: 4\r\n\r\nabcdef"), 0, 27,
         kUntouchedText},
        {"BodyInChunks",
         Chunked("HTTP/1.0 200 OK\r\nContent-Length: 3000\r\n\r\n" + std::string(3000, 'c'), 700),
         -1, kUntouchedCode, std::string(3000, 'c')},
        {"LengthAtTheStoreLimit", Bytes("HTTP/1.0 200 OK\r\nContent-Length: 9999\r\n\r\n" + kBig),
         -1, kUntouchedCode, kBig},
        {"BodyCutShort", Bytes("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nabc"), -1,
         kUntouchedCode, "abc"},
        {"DataFollows", Bytes("HTTP/1.0 200 OK\r\nX-Note: Data follows\r\n\r\nA=1"), 0,
         kUntouchedCode, kUntouchedText},
        {"Unauthorized",
         Bytes("HTTP/1.0 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"cam\"\r\n\r\n"), 0, 26,
         "HTTP/1.0 401 Una"},
        {"NoEndOfHeaders", Bytes("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n"), 0, 27,
         kUntouchedText},
        {"Silence", Silent(), 0, 25, kUntouchedText},
        // The header is read up to 1024 bytes behind the status.
        {"HeaderAbove1024Bytes",
         Bytes("HTTP/1.0 200 OK\r\nX-Pad: " + std::string(1100, 'p') + "\r\n\r\nA=1"), 0, 27,
         kUntouchedText},
        {"ClosedInTheStatus", Bytes("HTTP/1.0 200"), 0, 25, kUntouchedText},
        {"LengthAboveTheStore",
         Bytes("HTTP/1.0 200 OK\r\nContent-Length: 10000\r\n\r\n" + kBig + "zz"), 0, 27,
         kUntouchedText},
        {"LengthHuge", Bytes("HTTP/1.0 200 OK\r\nContent-Length: 4294967301\r\n\r\nabc"), 0, 27,
         kUntouchedText},
        {"LengthNegative", Bytes("HTTP/1.0 200 OK\r\nContent-Length: -1\r\n\r\nabc"), 0, 27,
         kUntouchedText},
        {"LengthNotANumber", Bytes("HTTP/1.0 200 OK\r\nContent-Length: 0x10\r\n\r\nabc"), 0, 27,
         kUntouchedText},
    };
}

// Carries the parameter and no state; the camera and the control side are built afresh inside the
// test body.
class ReplyVariantTest : public ::testing::TestWithParam<ReplyVariant> {};

TEST_P(ReplyVariantTest, GetCgiStoresWhatTheReplyAllows) {
    const ReplyVariant& v = GetParam();
    test::CameraFixture f;
    // The reply must be in place before the GET, which asks for this path with the fixture's own
    // settings.
    f.camera.route("/goform/serial", v.reply);
    *f.errors = kUntouchedCode;
    f.texts().CGIALLValue.set(kUntouchedText);

    EXPECT_EQ(f.http.HttpGetCgi(0), v.result);
    EXPECT_EQ(f.longErrCode(), v.longErrCode);
    EXPECT_EQ(f.texts().CGIALLValue.get(), v.stored);
    // One request for each outcome: a failed GET is not repeated.
    EXPECT_EQ(f.camera.requests().size(), 1u);
}

// The variant's name becomes part of the test name, so GoogleTest needs it to be unique and made
// of letters and digits without blanks.
INSTANTIATE_TEST_SUITE_P(Replies, ReplyVariantTest, ::testing::ValuesIn(Variants()),
                         [](const auto& info) { return info.param.name; });

// The Basic text is 3000 + 1 + 3000 = 6001 bytes, which Base64 turns into 8004 characters. It must
// go out uncut although it is far beyond what the cache takes.
TEST(CgiExchange, LongCredentialsReachTheCameraWhole) {
    test::CameraFixture f;
    f.camera.setFallback(testkit::HttpResponse{"HTTP/1.0 200 OK\r\n\r\n"});
    const std::string user(3000, 'u');
    const std::string password(3000, 'p');
    f.settings.userName = user;
    f.settings.password = password;
    EXPECT_EQ(f.http.HttpGetCgi(0), -1);
    // Must stop the test on failure, since the next line indexes the list.
    ASSERT_EQ(f.camera.requests().size(), 1u);
    const std::string request = f.camera.requests()[0];
    // The request carries them whole, however long.
    const std::string expected = "Authorization: Basic " + PlainAuthorizationValue(user, password);
    // Searched as one piece, which also proves that the two header lines follow each other
    // directly and that the user name serves as User-Agent.
    EXPECT_NE(request.find("User-Agent: " + user + "\r\n" + expected + "\r\n"), std::string::npos);
    EXPECT_EQ(f.http.authorization()->get(), "");  // too long for the cache
}

// A loopback port that refuses connections: bound, never listening.
class RefusingPort {
public:
    // The port stays 0 in the address, so the system picks a free one on binding, and getsockname
    // reads it back. Without a listen call, a TCP connection to it is refused. If a step fails,
    // port_ keeps its 0, which the test checks before using it.
    RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
            port_ = ntohs(a.sin_port);
        }
    }
    // The socket stays bound for the object's whole life, so the port cannot be given to a
    // listener in the meantime.
    ~RefusingPort() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    // The object owns the descriptor; a copy would close it a second time.
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    int port() const { return port_; }

private:
    int fd_;
    int port_ = 0;
};

// Points the settings at the refusing port instead of the fixture's camera. GET and POST both
// return 0 with code 22; of the command post, the return value alone is checked.
TEST(CgiExchange, RefusedConnectionIs22) {
    test::CameraFixture f;
    RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    f.settings.remotePort = refusing.port();
    EXPECT_EQ(f.http.HttpGetCgi(0), 0);
    EXPECT_EQ(f.longErrCode(), 22);
    EXPECT_EQ(f.http.HttpPostCgi(0), 0);
    EXPECT_EQ(f.longErrCode(), 22);
    EXPECT_EQ(f.http.HttpPostText("/cmd", "x"), 0);
}

// The reply has no Content-Length, so the default of 4 given by the caller takes "0123" from the
// ten body bytes. Status 302 passes because the caller names it; the same reply without that
// argument fails with 26.
TEST(CgiExchange, GetCgiExTakesTheDefaultLengthAndTheExtraStatus) {
    test::CameraFixture f;
    f.camera.route("/port", testkit::HttpResponse{"HTTP/1.0 302 Moved\r\nX: y\r\n\r\n0123456789"});
    // The name has no leading slash; the request line below shows that one is added.
    f.texts().CGIAPNAME.set("port");
    *f.errors = kUntouchedCode;
    EXPECT_EQ(f.http.HttpGetCgiEx(0, "302", 4), -1);
    EXPECT_EQ(f.texts().CGIALLValue.get(), "0123");
    EXPECT_EQ(f.http.HttpGetCgiEx(0, "", 4), 0);
    EXPECT_EQ(f.longErrCode(), 26);
    ASSERT_EQ(f.camera.requests().size(), 2u);
    EXPECT_EQ(f.camera.requests()[0],
              "GET /port HTTP/1.0\r\nUser-Agent: admin\r\nAuthorization: Basic "
              "YWRtaW46a2VscG8=\r\n\r\n");
}

// The stored text is the body of a post: "A=1" with its line end makes Content-Length 5. A plain
// post leaves that text alone, while the Ex variant replaces it with the reply's header up to and
// including the blank line, without the body behind it.
TEST(CgiExchange, PostsSucceedWith20AndTheExVariantStoresTheReplyHead) {
    test::CameraFixture f;
    const std::string reply = "HTTP/1.0 200 OK\r\nSet-Cookie: id=42\r\n\r\n";
    f.camera.route("/goform/serial", testkit::HttpResponse{reply + "ignored body"});
    f.texts().CGIALLValue.set("A=1\r\n");
    EXPECT_EQ(f.http.HttpPostCgi(0), -1);
    EXPECT_EQ(f.longErrCode(), 20);
    EXPECT_EQ(f.texts().CGIALLValue.get(), "A=1\r\n");
    EXPECT_EQ(f.http.HttpPostCgiEx(0, "302"), -1);
    EXPECT_EQ(f.texts().CGIALLValue.get(), reply);
    ASSERT_EQ(f.camera.requests().size(), 2u);
    EXPECT_EQ(f.camera.requests()[0],
              "POST /goform/serial HTTP/1.0\r\nContent-Type: text/plain\r\nUser-Agent: admin\r\n"
              "Authorization: Basic YWRtaW46a2VscG8=\r\nContent-Length: 5\r\n\r\nA=1\r\n");

    // Only "20" matched: the store stays as it was.
    f.camera.route("/goform/serial", testkit::HttpResponse{"HTTP/1.0 201 Created\r\n\r\n"});
    // Status 201 counts as success and returns -1, yet it does not replace the text.
    f.texts().CGIALLValue.set("kept");
    EXPECT_EQ(f.http.HttpPostCgiEx(0, "302"), -1);
    EXPECT_EQ(f.texts().CGIALLValue.get(), "kept");
}

// The three outcomes of a command post: -1 for success, the camera's own number for a known
// refusal, 0 for no answer. None of them touches the error code, unlike the CGI calls. The body
// gets two line ends appended, and they count: 6 + 4 gives Content-Length 10.
TEST(CgiExchange, CommandPostResults) {
    test::CameraFixture f;
    f.camera.route("/ok", testkit::HttpResponse{"HTTP/1.0 204 No Content\r\n\r\n"});
    f.camera.route("/refused", testkit::HttpResponse{"HTTP/1.0 406 Not Acceptable\r\n\r\n"});
    testkit::HttpResponse silent;
    silent.holdOpen = true;
    f.camera.route("/silent", silent);
    *f.errors = kUntouchedCode;
    EXPECT_EQ(f.http.HttpPostText("/ok", "Move=1"), -1);
    EXPECT_EQ(f.http.HttpPostText("/refused", "Move=1"), 406);
    // A silent camera must not hold the caller for long; the wait has to end by itself in under 5
    // seconds.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(f.http.HttpPostText("/silent", "Move=1"), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    EXPECT_EQ(f.longErrCode(), kUntouchedCode);
    ASSERT_EQ(f.camera.requests().size(), 3u);
    EXPECT_EQ(f.camera.requests()[0],
              "POST /ok HTTP/1.0\r\nContent-Type: text/plain\r\nUser-Agent: USER\r\n"
              "Authorization: Basic YWRtaW46a2VscG8=\r\nContent-Length: 10\r\n\r\n"
              "Move=1\r\n\r\n");
}

}  // namespace
}  // namespace pv::http
