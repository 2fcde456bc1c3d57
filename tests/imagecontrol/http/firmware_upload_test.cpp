// The firmware upload: its texts and verdicts by table, and uploads to the
// kit camera's upload page, which checks the body against its
// Content-Length and takes the file out of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera_fixture.h"
#include "firmware_upload_page.h"
#include "imagecontrol/http/firmware_upload.h"
#include "loopback_listener.h"
#include "temp_folder.h"

namespace pv::http {
namespace {

using namespace std::chrono_literals;
using testkit::HttpResponse;

// The boundary depends only on the seconds passed in, so a fixed number gives a fixed text.
// Escaping replaces just the characters that would end the quoted name or its line: a quote
// becomes %22, CR %0D and LF %0A. Backslashes, blanks, colons and slashes pass unchanged, so a
// full Windows path stays readable.
TEST(FirmwareUploadTexts, BoundaryAndEscapedFileName) {
    EXPECT_EQ(UploadBoundary(1734441600), "-----------------1734441600");
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain", "fw.bin", "fw.bin"},
        {"a path stays as it is", "C:\\Cam Files\\fw 2.bin", "C:\\Cam Files\\fw 2.bin"},
        {"quote", "a\"b.bin", "a%22b.bin"},
        {"line breaks", "x\r\nContent-Type: text/html\r\n", "x%0D%0AContent-Type: text/html%0D%0A"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EscapeFormFileName(c.in), c.out) << c.name;
    }
}

// The expected length is built from the separate part texts, not from the sizes of head and
// closing, so a change in either text shows up here. The file itself is never read: its size is
// simply added.
TEST(FirmwareUploadTexts, FormLengthCountsAllButTheLastLineEnd) {
    struct Case {
        std::string boundary;
        std::string fileName;
        std::string password;
        int64_t fileSize;
    };
    const Case cases[] = {
        {UploadBoundary(1), "fw.bin", "", 0},
        {UploadBoundary(1734441600), "C:\\fw\\cam.bin", "cookie123", 2048},
        {UploadBoundary(99), "a%22b", "pw", 1},
    };
    for (const Case& c : cases) {
        const MultipartTexts t = MultipartTextsFor(c.boundary, c.fileName, c.password);
        EXPECT_TRUE(t.head.starts_with("--" + c.boundary + "\r\n"));
        EXPECT_TRUE(t.closing.ends_with("--" + c.boundary + "--\r\n"));
        // 4 x B + the four part texts + 18.
        const std::string fileHead =
            "Content-Disposition: form-data; name=\"filename\"; filename=\"" + c.fileName +
            "\"\r\n";
        const std::string octetLine = "Content-Type: application/octet-stream\r\n\r\n";
        const std::string b1 = "Content-Disposition: form-data; name=\"B1\"\r\n\r\nUpload\r\n";
        const std::string cookie =
            "Content-Disposition: form-data; name=\"f_CookieValue\"\r\n\r\n" + c.password + "\r\n";
        // The boundary lines add 4, 6, 4 and 6 characters of dashes and line ends to the four
        // boundaries, 20 in all. The length leaves out the CR LF after the closing boundary, hence
        // 18. Anyone who changes a part text must keep this difference of two.
        const auto expected =
            static_cast<int64_t>(4 * c.boundary.size() + fileHead.size() + octetLine.size() +
                                 b1.size() + cookie.size() + 18) +
            c.fileSize;
        EXPECT_EQ(MultipartContentLength(t, c.fileSize), expected) << c.fileName;
        // Head and closing joined with nothing between them are the body of an empty file. The
        // line end before the second boundary is what separates the file's last byte from it.
        EXPECT_EQ(t.head + t.closing, "--" + c.boundary + "\r\n" + fileHead + octetLine + "\r\n--" +
                                          c.boundary + "\r\n" + b1 + "--" + c.boundary + "\r\n" +
                                          cookie + "--" + c.boundary + "--\r\n");
    }
}

// Whole heads are compared, so the order of the header lines counts too. The Multipart head
// carries neither the user name nor an Authorization line, while the OctetStream head sends the
// user name as its User-Agent.
TEST(FirmwareUploadTexts, RequestHeads) {
    HttpSettings s;
    s.remoteHost = "10.1.2.3";
    s.remotePort = 8080;
    s.userName = "admin";
    EXPECT_EQ(UploadRequestHead(UploadForm::Multipart, s, false, "/goform/upload", "--B", "", 99),
              "POST /goform/upload HTTP/1.0\r\n"
              "Content-Type: multipart/form-data; boundary=--B\r\n"
              "Content-Length: 99\r\n"
              "Connection: Keep-Alive\r\n"
              "Cache-Control: no-cache\r\n\r\n");
    // The path comes without a leading slash and gets one, while the path in the case above
    // already has its slash and gets no second one.
    EXPECT_EQ(UploadRequestHead(UploadForm::OctetStream, s, false, "fw.cgi", "", "YWRtaW46", 2048),
              "POST /fw.cgi HTTP/1.0\r\n"
              "Content-Type: application/octet-stream\r\n"
              "User-Agent: admin\r\n"
              "Authorization: Basic YWRtaW46\r\n"
              "Content-Length: 2048\r\n"
              "Connection: Keep-Alive\r\n\r\n");
    // With the proxy flag set, the request line holds the absolute address with host and port, and
    // two more lines follow it. The Host line names the host without the port. The result is an
    // optional, here taken as present.
    EXPECT_TRUE(UploadRequestHead(UploadForm::Multipart, s, true, "up", "--B", "", 1)
                    ->starts_with("POST HTTP://10.1.2.3:8080/up HTTP/1.0\r\n"
                                  "Proxy-Connection: Keep-Alive\r\n"
                                  "Host: 10.1.2.3\r\n"
                                  "Content-Type: multipart/form-data; boundary=--B\r\n"));
    // A line break in the user name would start a header line of its own, so no head is built at
    // all, rather than one with the break removed. The path is held to the same rule below.
    s.userName = "admin\r\nX-Evil: 1";
    EXPECT_FALSE(UploadRequestHead(UploadForm::OctetStream, s, false, "/fw", "", "", 1));
    s.userName = "admin";
    EXPECT_FALSE(UploadRequestHead(UploadForm::Multipart, s, false, "/fw\r\nX: 1", "B", "", 1));
}

// The code must come from the status line. The 200 inside a length of 1200 and the 302 given as a
// length do not count, or both 500 replies would pass as accepted. The header must also be
// complete: a 302 without the blank line gives 27, not 20.
TEST(FirmwareUploadTexts, Verdicts) {
    struct Case {
        const char* name;
        UploadForm form;
        std::string reply;
        int32_t code;
        // The first 16 characters of a refusing reply, which is why the 200 case ends in a bare
        // CR. It stays unset for an accepted, incomplete or empty reply.
        std::optional<std::string> refusal;
        // Set just for an accepted form; an accepted octet stream needs no restart, even when the
        // camera answers 302.
        bool restart;
    };
    const auto form = UploadForm::Multipart;
    const auto octet = UploadForm::OctetStream;
    const Case cases[] = {
        {"form accepted", form, "HTTP/1.0 302 Found\r\nLocation: /\r\n\r\n", 20, {}, true},
        {"form: 200 is no acceptance", form, "HTTP/1.0 200 OK\r\n\r\n", 26, "HTTP/1.0 200 OK\r",
         false},
        {"octet 200", octet, "HTTP/1.1 200 OK\r\n\r\n", 20, {}, false},
        {"octet 302", octet, "HTTP/1.0 302 Moved\r\n\r\n", 20, {}, false},
        {"refused", octet, "HTTP/1.0 401 Unauthorized\r\n\r\n", 26, "HTTP/1.0 401 Una", false},
        {"200 only in a length", octet, "HTTP/1.0 500 Error\r\nContent-Length: 1200\r\n\r\n", 26,
         "HTTP/1.0 500 Err", false},
        {"302 only in a length", form, "HTTP/1.0 500 Error\r\nContent-Length: 302\r\n\r\n", 26,
         "HTTP/1.0 500 Err", false},
        {"incomplete header", form, "HTTP/1.0 302 Found\r\n", 27, {}, false},
        {"empty", octet, "", 25, {}, false},
    };
    for (const Case& c : cases) {
        const UploadVerdict v = JudgeUploadReply(c.form, c.reply);
        EXPECT_EQ(v.code, c.code) << c.name;
        EXPECT_EQ(v.refusal, c.refusal) << c.name;
        EXPECT_EQ(v.restart, c.restart) << c.name;
    }
}

// ---- Uploads to the kit camera ---------------------------------------------

constexpr UploadWaits kNoWaits{0ms, 10s, 0ms, 0ms};
// The job's path and the kit camera's page both come from this constant, so an upload reaches the
// page that records it.
constexpr const char* kPage = "/goform/upload";

// Each test gets its own camera, folder and counters. The hooks write into progress and
// sendingOver, which add up over several uploads in one test unless the test resets them.
class FirmwareUploadTest : public ::testing::Test, public test::CameraFixture {
protected:
    std::filesystem::path Firmware(const std::string& bytes) {
        folder.write("fw.bin", bytes);
        return folder / "fw.bin";
    }
    // Writes the bytes to fw.bin at once, so a second call replaces the file of an earlier job.
    // The file name holds a quote and a line break on purpose, to send the escaping through a real
    // request, and the fixed seconds make the boundary predictable.
    UploadJob Job(UploadForm form, const std::string& bytes) {
        UploadJob job;
        job.form = form;
        job.path = kPage;
        job.file = Firmware(bytes);
        job.fileName = "C:\\fw\\a\"b\r\n.bin";
        job.password = "cookie-42";
        job.authorization = "YWRtaW46a2VscG8=";
        job.boundarySeconds = 1734441600;
        return job;
    }
    // Runs one upload to its end on a new socket, so no connection is left over from an earlier
    // call. The pause hook returns true without sleeping, which keeps the tests fast whatever the
    // waits are.
    UploadResult Upload(const UploadJob& job) {
        UploadHooks hooks;
        hooks.progress = [this](double p) { progress.push_back(p); };
        hooks.sendingOver = [this] { ++sendingOver; };
        hooks.keepSending = [this] { return keepSending(); };
        hooks.pause = [](std::chrono::milliseconds) { return true; };
        net::SocketClient socket;
        return RunFirmwareUpload(settings, job, kNoWaits, hooks, socket);
    }

    testkit::TempFolder folder;
    std::vector<double> progress;
    int sendingOver = 0;
    // Looked up through the fixture at each call of the hook, so a test can exchange it between
    // uploads or let it depend on the progress so far.
    std::function<bool()> keepSending = [] { return true; };
};

TEST_F(FirmwareUploadTest, FormBodyMatchesItsLengthAndCarriesTheFile) {
    testkit::FirmwareUploadPage page(camera, kPage, {"HTTP/1.0 302 Found\r\n\r\n"});
    const std::string bytes = testkit::KitFirmwareImage(3000);
    const UploadResult r = Upload(Job(UploadForm::Multipart, bytes));
    EXPECT_EQ(r.verdict.code, kUploadAccepted);
    EXPECT_TRUE(r.verdict.restart);
    EXPECT_EQ(r.bytesSent, 3000);
    EXPECT_EQ(sendingOver, 1);
    // Progress is reported after each block as the share sent: 1024 and 2048 of 3000 bytes, then a
    // last block of 952 that reaches exactly 1.0.
    EXPECT_EQ(progress, (std::vector<double>{1024.0 / 3000, 2048.0 / 3000, 1.0}));
    const auto uploads = page.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    const testkit::ReceivedUpload& u = uploads[0];
    EXPECT_TRUE(u.header.starts_with("POST /goform/upload HTTP/1.0\r\n")) << u.header;
    EXPECT_EQ(u.boundary, "-----------------1734441600");
    EXPECT_TRUE(u.bodyMatchesLength)
        << "Content-Length " << u.contentLength.value_or(-1) << ", body " << u.body.size();
    EXPECT_TRUE(u.file == bytes);
    EXPECT_EQ(u.fileName, "C:\\fw\\a%22b%0D%0A.bin") << "the name cannot break the part head";
    using Parts = std::vector<std::pair<std::string, std::string>>;
    // The parts are checked in order, and the file arrives under the field name filename, not
    // under its own name.
    EXPECT_EQ(u.parts,
              (Parts{{"filename", bytes}, {"B1", "Upload"}, {"f_CookieValue", "cookie-42"}}));
}

TEST_F(FirmwareUploadTest, OctetStreamOf2048BytesInTwoSteps) {
    testkit::FirmwareUploadPage page(camera, kPage, {"HTTP/1.0 200 OK\r\n\r\n"});
    const std::string bytes = testkit::KitFirmwareImage(2048);
    const UploadResult r = Upload(Job(UploadForm::OctetStream, bytes));
    EXPECT_EQ(r.verdict.code, kUploadAccepted);
    EXPECT_FALSE(r.verdict.restart);
    // 2048 bytes are exactly two blocks. No empty third block follows, which would report 1.0
    // twice.
    EXPECT_EQ(progress, (std::vector<double>{0.5, 1.0}));
    const auto uploads = page.uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].contentLength, 2048);
    EXPECT_TRUE(uploads[0].bodyMatchesLength);
    EXPECT_TRUE(uploads[0].file == bytes);
    EXPECT_NE(uploads[0].header.find("\r\nAuthorization: Basic YWRtaW46a2VscG8=\r\n"),
              std::string::npos);
    EXPECT_NE(uploads[0].header.find("\r\nUser-Agent: admin\r\n"), std::string::npos);
}

TEST_F(FirmwareUploadTest, RepliesOtherThanAcceptanceAreFailures) {
    struct Case {
        const char* name;
        UploadForm form;
        HttpResponse reply;
        int32_t code;
    };
    // The status line is whole and would mean acceptance, but the blank line that ends the header
    // never comes.
    HttpResponse cut{"HTTP/1.0 302 Found\r\nLocation: /"};
    const Case cases[] = {
        {"refused", UploadForm::OctetStream, {"HTTP/1.0 403 Forbidden\r\n\r\n"}, kUploadIncomplete},
        {"form answered 200",
         UploadForm::Multipart,
         {"HTTP/1.0 200 OK\r\n\r\n"},
         kUploadIncomplete},
        {"header cut short", UploadForm::Multipart, cut, kUploadBadHeader},
        {"no reply", UploadForm::OctetStream, {""}, kUploadNoReply},
    };
    for (const Case& c : cases) {
        // A server and a page for each case give it its own reply and its own list of uploads, so
        // the count of one below holds. The settings must follow to the new port before the upload
        // starts.
        testkit::HttpServer server;
        settings.remotePort = server.port();
        testkit::FirmwareUploadPage page(server, kPage, c.reply);
        sendingOver = 0;
        const UploadResult r = Upload(Job(c.form, testkit::KitFirmwareImage(1500)));
        EXPECT_EQ(r.verdict.code, c.code) << c.name;
        // The file went out whole in each case, so the failure comes from the reply alone.
        EXPECT_EQ(r.bytesSent, 1500) << c.name;
        EXPECT_EQ(sendingOver, 1) << c.name;
        ASSERT_EQ(page.uploads().size(), 1u) << c.name;
        EXPECT_TRUE(page.uploads()[0].bodyMatchesLength) << c.name;
    }
}

TEST_F(FirmwareUploadTest, AnUploadThatDidNotSendTheWholeFileFails) {
    // Stopped after the first block.
    testkit::FirmwareUploadPage page(camera, kPage, {"HTTP/1.0 200 OK\r\n\r\n"});
    // True until the first progress report, so one block of 1024 goes out and the next is held
    // back. The page would answer 200, yet the verdict is a failure because 3072 bytes were never
    // sent.
    keepSending = [this] { return progress.empty(); };
    UploadResult r = Upload(Job(UploadForm::OctetStream, testkit::KitFirmwareImage(4096)));
    EXPECT_EQ(r.verdict.code, kUploadIncomplete);
    EXPECT_EQ(r.bytesSent, 1024);
    EXPECT_EQ(sendingOver, 1);
    // Progress still holds the first upload's entry, so the old condition would stop the uploads
    // below before their first block.
    keepSending = [] { return true; };

    // The file cannot be opened.
    UploadJob job = Job(UploadForm::OctetStream, "x");
    job.file = folder / "missing.bin";
    EXPECT_EQ(Upload(job).verdict.code, kUploadNoFile);

    // Nobody listens.
    int freePort = 0;
    {
        // The listener is closed at the end of this block. That leaves a port number which was
        // free a moment ago and now refuses the connection.
        testkit::LoopbackListener gone("closed port");
        freePort = gone.port();
    }
    settings.remotePort = freePort;
    EXPECT_EQ(Upload(Job(UploadForm::Multipart, "x")).verdict.code, kUploadConnectFailed);
    // The counter was not reset, so three means one call for each upload: the stopped one, the one
    // without a file and the one without a connection. Code that waits for this hook is released
    // on failure too.
    EXPECT_EQ(sendingOver, 3);
}

// The pause function records its argument instead of sleeping, so the real waits can be used. Of
// the four waits only the last two, 5 and 3 seconds, are paused on here; the first two play no
// part in the restart.
TEST_F(FirmwareUploadTest, RestartSequenceAfterAnAcceptedForm) {
    testkit::FirmwareUploadPage page(camera, kPage, {"HTTP/1.0 302 Found\r\n\r\n"});
    std::vector<std::chrono::milliseconds> pauses;
    const UploadWaits waits{35s, 30s, 5s, 3s};
    RestartAfterUpload(http, "cookie-42", waits, [&](std::chrono::milliseconds d) {
        pauses.push_back(d);
        return true;
    });
    EXPECT_EQ(pauses, (std::vector<std::chrono::milliseconds>{5s, 3s}));
    const std::vector<std::string> requests = camera.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[0].starts_with("GET /web/maintenance/mt_fw_upload.asp HTTP/1.0\r\n"));
    EXPECT_TRUE(requests[1].starts_with("POST /goform/CfgWriteFlashOK HTTP/1.0\r\n"));
    // The password given to the call travels as the cookie field of the form body, after the blank
    // line that ends the header.
    EXPECT_NE(requests[1].find("\r\n\r\nB3=Restart&f_CookieValue=cookie-42"), std::string::npos)
        << requests[1];
    EXPECT_TRUE(requests[2].starts_with("GET /web/login.asp HTTP/1.0\r\n"));
}

}  // namespace
}  // namespace pv::http
