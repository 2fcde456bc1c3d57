// The request layer against real peers started here on 127.0.0.1: tinyproxy
// as the HTTP proxy (with and without Basic proxy authorization) and nginx
// as a web camera serving CGI pages from a temporary root.
#include <gtest/gtest.h>

#include <string>

#include "camera_fixture.h"
#include "peer_process.h"
#include "tinyproxy_peer.h"

namespace pv::http {
namespace {

constexpr const char* kTinyproxy = testkit::TinyproxyPeer::kProgram;
constexpr const char* kNginx = "/usr/sbin/nginx";

const char kPage[] =
    "[Network]\r\nIP=10.0.0.2\r\nMask=255.255.255.0\r\n[Video]\r\nIP=1\r\nRate=30\r\n";

using Tinyproxy = testkit::TinyproxyPeer;

// A web server with its own root folder. The folder is declared before the process, so it is
// destroyed after it. The constructor does not report a failed start; a test must check started
// before it uses the port.
class Nginx {
public:
    Nginx() {
        dir.write("www/goform/serial", kPage);
        dir.write("www/cmd/reset", "done");
        // The configuration can be written only once the port is known, so it is made inside this
        // callback, which returns the command line to run. The pid, error log and temporary paths
        // all point into the folder, away from the system's own. With the daemon and master
        // process off, nginx stays in the foreground as a single process.
        started = process.start([&](int port) {
            std::string d = dir.path().string();
            std::string conf = "master_process off;\nworker_processes 1;\npid " + d +
                               "/nginx.pid;\nerror_log " + d +
                               "/error.log;\nevents { worker_connections 32; }\nhttp {\n"
                               "  access_log off;\n  default_type text/plain;\n"
                               "  client_body_temp_path " +
                               d +
                               "/body;\n"
                               "  proxy_temp_path " +
                               d +
                               "/proxy;\n"
                               "  fastcgi_temp_path " +
                               d +
                               "/fastcgi;\n"
                               "  uwsgi_temp_path " +
                               d +
                               "/uwsgi;\n"
                               "  scgi_temp_path " +
                               d +
                               "/scgi;\n"
                               "  server {\n    listen 127.0.0.1:" +
                               std::to_string(port) + ";\n    root " + d + "/www;\n  }\n}\n";
            dir.write("nginx.conf", conf);
            return std::vector<std::string>{kNginx, "-p",         d, "-c", d + "/nginx.conf",
                                            "-g",   "daemon off;"};
        });
    }
    testkit::TempDir dir;
    testkit::PeerProcess process;
    bool started = false;
};

class PeerTest : public ::testing::Test {
protected:
    // A missing peer fails the test instead of skipping it, and a fatal failure here keeps the
    // test body from running.
    void SetUp() override {
        if (!testkit::ProgramExists(kTinyproxy) || !testkit::ProgramExists(kNginx)) {
            GTEST_FAIL() << "tinyproxy and nginx are test peers (scripts/packages.txt)";
        }
    }
    // Sends the following requests through the proxy. The session fetches the settings through a
    // callback, so a change after its construction still takes effect. The camera is marked as not
    // local, since a local one may bypass the proxy.
    void UseProxy(int port) {
        f.settings.enableProxy = -1;  // the hosts' true
        f.settings.localCamera = 0;
        f.settings.proxyServerAddress = "127.0.0.1";
        f.settings.proxyPort = port;
    }
    test::CameraFixture f;
};

TEST_F(PeerTest, ProxyPassesTheCamerasStatusLineThrough) {
    Tinyproxy proxy;
    ASSERT_TRUE(proxy.started());
    UseProxy(proxy.port());
    const std::string head = "HTTP/1.0 200 OK\r\nSet-Cookie: id=7\r\n\r\n";
    f.camera.setFallback(testkit::HttpResponse{head});
    EXPECT_EQ(f.http.HttpPostCgiEx(0, "302"), -1);
    // The reply head as it reached the control: the status line unchanged.
    EXPECT_TRUE(f.texts().CGIALLValue.get().starts_with("HTTP/1.0 200 OK\r\n"))
        << f.texts().CGIALLValue.get();
}

TEST_F(PeerTest, AbsoluteFormThroughTheProxyAndTheBypassRule) {
    Tinyproxy proxy;
    ASSERT_TRUE(proxy.started());
    UseProxy(proxy.port());
    // The size of the array counts the closing zero, which is not part of the body, hence the
    // minus one.
    f.camera.setFallback(testkit::HttpResponse{
        "HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(sizeof kPage - 1) + "\r\n\r\n" +
        kPage});

    EXPECT_EQ(f.http.HttpGetCgi(1), -1);
    // Two section headers and four pairs.
    EXPECT_EQ(f.parameterCount(), 6);
    ASSERT_EQ(f.camera.requests().size(), 1u);
    const std::string proxied = f.camera.requests()[0];
    // The proxy understood the absolute form and asked the camera for the path.
    EXPECT_TRUE(proxied.starts_with("GET /goform/serial HTTP/1.0\r\n")) << proxied;
    // Tinyproxy names itself in the Via header it adds, so its name shows which way the request
    // came.
    EXPECT_NE(proxied.find("tinyproxy"), std::string::npos) << proxied;
    EXPECT_NE(proxied.find("Authorization: Basic YWRtaW46a2VscG8=\r\n"), std::string::npos);

    // A local camera with the bypass set goes straight, with the bare path.
    f.settings.localCamera = 1;
    f.settings.bypassProxyServer = 1;
    EXPECT_EQ(f.http.HttpGetCgi(0), -1);
    ASSERT_EQ(f.camera.requests().size(), 2u);
    EXPECT_EQ(f.camera.requests()[1].find("tinyproxy"), std::string::npos);
    EXPECT_TRUE(f.camera.requests()[1].starts_with("GET /goform/serial HTTP/1.0\r\n"));
}

TEST_F(PeerTest, ProxyAuthorizationRefusalIs407AndARetryGetsTheSame) {
    Tinyproxy proxy("viewer secret");
    ASSERT_TRUE(proxy.started());
    UseProxy(proxy.port());
    f.camera.setFallback(testkit::HttpResponse{"HTTP/1.0 200 OK\r\n\r\nA=1"});
    // The error code is cleared before each attempt, so the second 26 was set by the second
    // request and is not left over. The text keeps the first 16 characters of the refusal.
    for (int attempt = 0; attempt < 2; ++attempt) {
        *f.errors = 0;
        EXPECT_EQ(f.http.HttpGetCgi(1), 0);
        EXPECT_EQ(f.longErrCode(), 26);
        EXPECT_EQ(f.texts().CGIALLValue.get(), "HTTP/1.0 407 Pro");
    }
    EXPECT_EQ(f.http.HttpPostText("/cmd", "x"), 407);  // the proxy's refusal code
    // The proxy refused by itself: the camera saw no connection, and its A=1 never reached the
    // table.
    EXPECT_EQ(f.camera.connectionCount(), 0);
    EXPECT_EQ(f.parameterCount(), 0);
}

TEST_F(PeerTest, NginxServesTheCgiPageAndRefusesAPost) {
    Nginx web;
    ASSERT_TRUE(web.started);
    // From here the requests go to nginx, and the fixture's own camera stays idle.
    f.settings.remotePort = web.process.port();
    EXPECT_EQ(f.http.HttpGetCgi(1), -1);
    EXPECT_EQ(f.texts().CGIALLValue.get(), kPage);
    EXPECT_EQ(
        f.http.WithParameters([](ParameterTable& t) { return t.FindInSection("Video", "IP"); }),
        "1");

    // A POST to a static file: 405 from a real server.
    EXPECT_EQ(f.http.HttpPostText("/cmd/reset", "Reset=1"), 405);
    *f.errors = 0;
    // The same refusal seen through the other call: it returns 0, sets error 26 and leaves the
    // first 16 characters of the reply, where the call above returned the status itself.
    EXPECT_EQ(f.http.HttpPostCgi(1), 0);
    EXPECT_EQ(f.longErrCode(), 26);
    EXPECT_EQ(f.texts().CGIALLValue.get(), "HTTP/1.1 405 Not");
    // The table stays as it was.
    EXPECT_EQ(f.parameterCount(), 6);
}

TEST_F(PeerTest, NginxBehindTinyproxy) {
    Nginx web;
    Tinyproxy proxy;
    ASSERT_TRUE(web.started);
    ASSERT_TRUE(proxy.started());
    f.settings.remotePort = web.process.port();
    UseProxy(proxy.port());
    // Set without a leading slash, the path must still reach the page under the web root once it
    // is part of an absolute address.
    f.texts().CGIAPNAME.set("goform/serial");
    EXPECT_EQ(f.http.HttpGetCgi(1), -1);
    EXPECT_EQ(f.texts().CGIALLValue.get(), kPage);
    // The 405 comes from nginx and passes the proxy unchanged, so a server's refusal stays
    // distinct from the proxy's own 407.
    EXPECT_EQ(f.http.HttpPostText("/cmd/reset", "Reset=1"), 405);
}

}  // namespace
}  // namespace pv::http
