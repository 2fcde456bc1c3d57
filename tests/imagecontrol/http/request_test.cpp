/*
 * Checks the choice between camera and proxy, the exact text of the requests, and the
 * Authorization value with its cache. The tests work on strings and settings without a connection:
 * a route is chosen from the settings, and a builder turns settings, path, credentials and body
 * into one text, or into an empty optional if a line break would get into the header. Full texts
 * are compared, so the order of the header lines counts as well.
 */
#include "imagecontrol/http/http_request.h"

#include <gtest/gtest.h>

#include <string>

namespace pv::http {
namespace {

// Camera and proxy differ in both host and port, so a mix-up of the two shows up in the results.
// enableProxy is not set here; the route test sets it for each case.
HttpSettings Camera() {
    HttpSettings s;
    s.remoteHost = "10.1.2.3";
    s.remotePort = 8481;
    s.proxyServerAddress = "127.0.0.1";
    s.proxyPort = 3128;
    s.localCamera = 1;
    s.bypassProxyServer = 1;
    s.userName = "admin";
    s.password = "kelpo";
    return s;
}

// The proxy is used if it is enabled, unless the camera is local and local cameras bypass it; both
// flags are needed for that. So 1,1,0 and 1,0,1 go through the proxy and 1,1,1 goes straight. Any
// value other than 0 counts as set, as the rows with -1 show.
TEST(Route, ProxyRule) {
    struct Case {
        int enable, local, bypass;
        bool viaProxy;
    };
    const Case cases[] = {
        {0, 0, 0, false}, {0, 1, 1, false}, {1, 0, 0, true},  {-1, 0, 0, true},
        {1, 1, 0, true},  {1, 0, 1, true},  {1, 1, 1, false}, {-1, -1, -1, false},
    };
    for (const Case& c : cases) {
        HttpSettings s = Camera();
        s.enableProxy = c.enable;
        s.localCamera = c.local;
        s.bypassProxyServer = c.bypass;
        Route r = ChooseRoute(s);
        EXPECT_EQ(r.viaProxy, c.viaProxy) << c.enable << c.local << c.bypass;
        EXPECT_EQ(r.host, c.viaProxy ? "127.0.0.1" : "10.1.2.3");
        EXPECT_EQ(r.port, c.viaProxy ? 3128 : 8481);
    }
}

TEST(RequestText, EachOperationStraightAndThroughTheProxy) {
    const std::string auth = "YWRtaW46a2VscG8=";
    const std::string straightGet = "GET /goform/serial HTTP/1.0\r\n";
    // Through the proxy, the request line carries the full address with the port, while the Host
    // line names the host without it.
    const std::string proxyGet =
        "GET HTTP://10.1.2.3:8481/goform/serial HTTP/1.0\r\n"
        "Proxy-Connection: Keep-Alive\r\nHost: 10.1.2.3\r\n";
    const std::string getTail =
        "User-Agent: admin\r\nAuthorization: Basic " + auth +
        "\r\nConnection: Keep-Alive\r\nPragma: no-cache\r\nCache-Control: no-cache\r\n\r\n";
    // The Ex variant of the GET ends after the credentials, without the connection and cache lines
    // of the plain GET.
    const std::string getExTail = "User-Agent: admin\r\nAuthorization: Basic " + auth + "\r\n\r\n";
    // Content-Length counts the body bytes as they stand: 3 for "A=1", 2 for the line end and 2
    // for "B=" make 7. Nothing is appended here, unlike in a command post.
    const std::string postTail =
        "Content-Type: text/plain\r\nUser-Agent: admin\r\n"
        "Authorization: Basic " +
        auth + "\r\nContent-Length: 7\r\n\r\nA=1\r\nB=";
    struct Case {
        CgiRequestKind kind;
        bool viaProxy;
        std::string path;
        std::string expected;
    };
    // The path is given with and without its leading slash; both must yield the same single slash.
    const Case cases[] = {
        {CgiRequestKind::GetCgi, false, "/goform/serial", straightGet + getTail},
        {CgiRequestKind::GetCgi, false, "goform/serial", straightGet + getTail},
        {CgiRequestKind::GetCgi, true, "goform/serial", proxyGet + getTail},
        {CgiRequestKind::GetCgi, true, "/goform/serial", proxyGet + getTail},
        {CgiRequestKind::GetCgiEx, false, "/goform/serial", straightGet + getExTail},
        {CgiRequestKind::PostCgi, false, "goform/serial",
         "POST /goform/serial HTTP/1.0\r\n" + postTail},
        {CgiRequestKind::PostCgi, true, "/goform/serial",
         "POST HTTP://10.1.2.3:8481/goform/serial HTTP/1.0\r\nProxy-Connection: Keep-Alive\r\n"
         "Host: 10.1.2.3\r\n" +
             postTail},
    };
    for (const Case& c : cases) {
        // The body is passed for the GET kinds too, and the expected texts show that they leave it
        // out.
        std::optional<std::string> request =
            BuildCgiRequest(c.kind, Camera(), c.viaProxy, c.path, auth, "A=1\r\nB=");
        // Stops the test before an empty optional is dereferenced.
        ASSERT_TRUE(request);
        EXPECT_EQ(*request, c.expected);
    }
}

// The path is not completed: "cmd" through the proxy lands directly behind the port as "8481cmd",
// so callers supply the slash. The body gets two line ends that are counted, so "PanLeft" gives 7
// + 4 = 11 and an empty body 4. The User-Agent is a fixed word, not the user name.
TEST(RequestText, CommandPostUsesThePathAsGivenAndPlainCredentials) {
    std::optional<std::string> straight =
        BuildPostTextRequest(Camera(), false, "/cgi/ptz?move=left", "PanLeft");
    ASSERT_TRUE(straight);
    EXPECT_EQ(*straight,
              "POST /cgi/ptz?move=left HTTP/1.0\r\nContent-Type: text/plain\r\n"
              "User-Agent: USER\r\nAuthorization: Basic YWRtaW46a2VscG8=\r\n"
              "Content-Length: 11\r\n\r\nPanLeft\r\n\r\n");
    std::optional<std::string> proxied = BuildPostTextRequest(Camera(), true, "cmd", "");
    ASSERT_TRUE(proxied);
    EXPECT_EQ(*proxied,
              "POST HTTP://10.1.2.3:8481cmd HTTP/1.0\r\nProxy-Connection: Keep-Alive\r\n"
              "Host: 10.1.2.3\r\nContent-Type: text/plain\r\nUser-Agent: USER\r\n"
              "Authorization: Basic YWRtaW46a2VscG8=\r\nContent-Length: 4\r\n\r\n\r\n\r\n");
}

// User name, path and body are each thousands of characters long, so a cut at any fixed size up to
// these lengths would show in one of the searches.
TEST(RequestText, LongTextsAreCarriedWhole) {
    HttpSettings s = Camera();
    s.userName = std::string(5000, 'u');
    std::string path = "/" + std::string(3000, 'p');
    std::string body(20000, 'b');
    std::optional<std::string> request =
        BuildCgiRequest(CgiRequestKind::PostCgi, s, false, path, "x", body);
    ASSERT_TRUE(request);
    EXPECT_NE(request->find("User-Agent: " + s.userName + "\r\n"), std::string::npos);
    EXPECT_NE(request->find("POST " + path + " HTTP/1.0\r\n"), std::string::npos);
    EXPECT_NE(request->find("Content-Length: 20000\r\n\r\n" + body), std::string::npos);
}

// A CR or an LF inside a header text would end its line early and turn the rest into a header line
// of its own. The builders therefore return nothing, and either character alone is enough for
// that.
TEST(RequestText, LineBreaksInAnyRequestTextAreRefused) {
    for (std::string bad : {"a\r\nX-Injected: 1", "a\nb", "a\rb"}) {
        HttpSettings user = Camera();
        user.userName = bad;
        EXPECT_FALSE(BuildCgiRequest(CgiRequestKind::GetCgi, user, false, "/p", "x"));
        EXPECT_FALSE(BuildCgiRequest(CgiRequestKind::GetCgi, Camera(), false, "/p", bad));
        EXPECT_FALSE(BuildCgiRequest(CgiRequestKind::GetCgiEx, Camera(), false, bad, "x"));
        EXPECT_FALSE(BuildPostTextRequest(Camera(), false, bad, "body"));
        HttpSettings host = Camera();
        host.remoteHost = bad;
        // The host is checked on the proxy route, where it becomes part of the request line and
        // the Host line.
        EXPECT_FALSE(BuildCgiRequest(CgiRequestKind::PostCgi, host, true, "/p", "x", "b"));
        EXPECT_FALSE(BuildPostTextRequest(host, true, "/p", "body"));
    }
    // A straight request does not carry the host text; '&' and '=' pass.
    HttpSettings host = Camera();
    host.remoteHost = "cam\r\n";
    EXPECT_TRUE(BuildCgiRequest(CgiRequestKind::GetCgi, host, false, "/a?b=1&c=2", "x"));
    // A command body is framed by its length, so line breaks in it are data.
    EXPECT_TRUE(BuildPostTextRequest(Camera(), false, "/p", "a\r\nb"));
}

// A cache that holds text is used as it is, whatever user and password are given, so a change of
// account needs the cache emptied first. With an empty cache the pair is encoded and, if short
// enough, kept. The shortest pair encoded here is "a:", which gives "YTo=".
TEST(Authorization, CachedValueRules) {
    struct Case {
        std::string user, password, cacheBefore;
        std::string value, cacheAfter;
    };
    const std::string longUser(200, 'u');
    // 200 + 1 + 1 = 202 bytes encode to 272 characters, past the caching limit of 260. The
    // assertion below guards that premise.
    const std::string longEncoded = PlainAuthorizationValue(longUser, "p");
    ASSERT_GE(longEncoded.size(), 260u);
    const Case cases[] = {
        {"admin", "kelpo", "", "YWRtaW46a2VscG8=", "YWRtaW46a2VscG8="},
        {"admin", "kelpo", "Q2FtZXJhOjE=", "Q2FtZXJhOjE=", "Q2FtZXJhOjE="},  // the cache wins
        {"", "", "", "", ""},  // ":" alone is too short: the empty cache, nothing after Basic
        {"", "", "c2VjcmV0", "c2VjcmV0", "c2VjcmV0"},
        {"a", "", "", "YTo=", "YTo="},
        // An encoding of 260 characters or more is used but not cached.
        {longUser, "p", "", longEncoded, ""},
    };
    for (const Case& c : cases) {
        // A copy, because the call may write to the cache it is given.
        std::string cache = c.cacheBefore;
        EXPECT_EQ(AuthorizationValue(c.user, c.password, cache), c.value) << c.user;
        EXPECT_EQ(cache, c.cacheAfter) << c.user;
    }
}

}  // namespace
}  // namespace pv::http
