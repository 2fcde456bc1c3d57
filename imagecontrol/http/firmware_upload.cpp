/*
 * Sends a firmware file to a camera in one HTTP POST, as a multipart form or as a plain octet
 * stream, and judges the reply. RunFirmwareUpload measures the file, builds the texts and request
 * head, connects, sends the file in blocks and reads one reply header for JudgeUploadReply. The
 * announced length is fixed before the first byte goes out, so an upload counts as complete only
 * when the measured size has been sent. The hooks let the caller stop the sending and follow its
 * progress. RestartAfterUpload is a separate step that works through a CgiSession.
 */
#include "imagecontrol/http/firmware_upload.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <span>
#include <system_error>
#include <vector>

#include "imagecontrol/http/http_reply.h"
#include "pv/base/debug_log.h"

namespace pv::http {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kUploadBlock = 1024;
constexpr int kReplyHeaderLimit = 1024;
constexpr std::size_t kRefusalBytes = 16;
// A tenth of a second per wait, which sets how often a blocked send looks at the stop hook, the
// socket and the stall bound.
constexpr long kSendPollMicroseconds = 100000;
constexpr const char* kSource = "Pictavox";

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

void Line(std::string& out, std::string_view a, std::string_view b = {}) {
    out += a;
    out += b;
    out += "\r\n";
}

bool SendText(net::SocketClient& socket, const std::string& text) {
    return socket.SendAll(text.data(), static_cast<int>(text.size())) ==
           static_cast<int>(text.size());
}

// Sends one block once the camera takes bytes again; false when sending
// must stop (the caller stopped it, the camera took nothing for the stall
// bound, the socket went away or the send failed).
bool SendBlock(net::SocketClient& socket, std::span<const char> block, const UploadHooks& hooks,
               std::chrono::milliseconds stall) {
    // The clock starts anew for each block, so the stall bound limits the wait for one block and
    // not the length of the whole upload.
    const Clock::time_point since = Clock::now();
    while (socket.WaitForSend(0, kSendPollMicroseconds) != 0) {
        if (!hooks.keepSending() || !socket.LeaseSocket() || Clock::now() - since >= stall) {
            return false;
        }
    }
    return socket.SendAll(block.data(), static_cast<int>(block.size())) ==
           static_cast<int>(block.size());
}

// The reply store is a text: it ends at the first zero byte.
std::string AsText(std::string_view bytes) {
    // Without a zero byte find returns npos, which min turns into the full length.
    return std::string(bytes.substr(0, std::min(bytes.find('\0'), bytes.size())));
}

}  // namespace

std::string UploadBoundary(int64_t seconds) {
    return "-----------------" + std::to_string(seconds);
}

// A quote would end the quoted filename early and a line break would start a new header line, so
// those three characters are percent-encoded: a"b.bin becomes a%22b.bin. Everything else passes
// through unchanged.
std::string EscapeFormFileName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        switch (c) {
            case '"':
                out += "%22";
                break;
            case '\r':
                out += "%0D";
                break;
            case '\n':
                out += "%0A";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Builds the form text on both sides of the file bytes. The file name goes in as given, so the
// caller has to escape it first.
MultipartTexts MultipartTextsFor(std::string_view boundary, std::string_view fileName,
                                 std::string_view password) {
    const std::string b(boundary);
    MultipartTexts t;
    Line(t.head, "--", b);
    t.head += "Content-Disposition: form-data; name=\"filename\"; filename=\"";
    t.head += fileName;
    t.head += "\"\r\n";
    t.head += "Content-Type: application/octet-stream\r\n\r\n";
    // This line end terminates the file's bytes, since a multipart delimiter must begin on a line
    // of its own.
    t.closing = "\r\n";
    Line(t.closing, "--", b);
    t.closing += "Content-Disposition: form-data; name=\"B1\"\r\n\r\nUpload\r\n";
    Line(t.closing, "--", b);
    t.closing += "Content-Disposition: form-data; name=\"f_CookieValue\"\r\n\r\n";
    Line(t.closing, password);
    // The two dashes after the boundary mark the end of the whole form; the earlier delimiters
    // only open another part.
    Line(t.closing, "--", b + "--");
    return t;
}

// Counts everything but the CR LF after the final delimiter, although that CR LF is sent too. A
// head of 200 bytes, a closing of 150 and a file of 1000 give 1348.
int64_t MultipartContentLength(const MultipartTexts& texts, int64_t fileSize) {
    constexpr int64_t kLastLineEnd = 2;
    return static_cast<int64_t>(texts.head.size() + texts.closing.size()) + fileSize - kLastLineEnd;
}

std::optional<std::string> UploadRequestHead(UploadForm form, const HttpSettings& settings,
                                             bool viaProxy, std::string_view path,
                                             std::string_view boundary,
                                             std::string_view authorization,
                                             int64_t contentLength) {
    std::optional<std::string> head = RequestHead("POST", path, settings, viaProxy, true);
    // A line break in one of these values would add header lines of its own. The check covers all
    // three for both forms, even where a form does not use the value.
    if (!head || HasLineBreak(settings.userName) || HasLineBreak(authorization) ||
        HasLineBreak(boundary)) {
        return std::nullopt;
    }
    const std::string length = std::to_string(contentLength);
    if (form == UploadForm::Multipart) {
        Line(*head, "Content-Type: multipart/form-data; boundary=", boundary);
        Line(*head, "Content-Length: ", length);
        Line(*head, "Connection: Keep-Alive");
        Line(*head, "Cache-Control: no-cache");
    } else {
        Line(*head, "Content-Type: application/octet-stream");
        Line(*head, "User-Agent: ", settings.userName);
        Line(*head, "Authorization: Basic ", authorization);
        Line(*head, "Content-Length: ", length);
        Line(*head, "Connection: Keep-Alive");
    }
    Line(*head, "");
    return head;
}

// An empty reply and one without a complete header get different codes, so the caller can tell
// silence from a broken answer. Status 302 is accepted for both forms, 200 only for the octet
// stream.
UploadVerdict JudgeUploadReply(UploadForm form, std::string_view reply) {
    if (reply.empty()) {
        return {kUploadNoReply, std::nullopt, false};
    }
    if (!HeaderEnd(reply)) {
        return {kUploadBadHeader, std::nullopt, false};
    }
    // Only the status line's code counts: a "200" elsewhere in the header (a
    // length, a date) is no acceptance.
    const std::string_view status = reply.substr(0, reply.find("\r\n"));
    const bool accepted =
        Contains(status, "302") || (form == UploadForm::OctetStream && Contains(status, "200"));
    if (accepted) {
        return {kUploadAccepted, std::nullopt, form == UploadForm::Multipart};
    }
    // Keeps the start of the reply as the reason, for example "HTTP/1.1 401 Una".
    return {kUploadIncomplete, AsText(reply.substr(0, kRefusalBytes)), false};
}

UploadResult RunFirmwareUpload(const HttpSettings& settings, const UploadJob& job,
                               const UploadWaits& waits, const UploadHooks& hooks,
                               net::SocketClient& socket) {
    UploadResult result;
    bool over = false;
    // Shared exit for failures: it closes the connection and keeps the bytesSent reached so far.
    // The flag over ensures that sendingOver is called once per upload, whether sending failed or
    // a later step did.
    const auto end = [&](int32_t code) {
        socket.CloseConnection();
        if (!over) {
            hooks.sendingOver();
        }
        result.verdict.code = code;
        return result;
    };
    const bool isForm = job.form == UploadForm::Multipart;
    FilePtr in(std::fopen(job.file.c_str(), "rb"));
    std::error_code error;
    const auto fileSize = static_cast<int64_t>(std::filesystem::file_size(job.file, error));
    // The size is meaningful only when error is clear, so this test comes before any length is
    // computed from it.
    if (!in || error) {
        return end(kUploadNoFile);
    }
    const std::string boundary = UploadBoundary(job.boundarySeconds);
    MultipartTexts texts;
    int64_t contentLength = fileSize;
    if (isForm) {
        texts = MultipartTextsFor(boundary, EscapeFormFileName(job.fileName), job.password);
        contentLength = MultipartContentLength(texts, fileSize);
    }
    const Route route = ChooseRoute(settings);
    const std::optional<std::string> head = UploadRequestHead(
        job.form, settings, route.viaProxy, job.path, boundary, job.authorization, contentLength);
    if (!head) {
        return end(kUploadSendFailed);
    }
    if (socket.Connect(route.port, route.host.c_str(), settings.connTimeOut) != 0) {
        return end(kUploadConnectFailed);
    }
    // For the octet stream texts.head is empty, so the same call sends just the request head.
    if (!SendText(socket, *head + texts.head)) {
        return end(kUploadSendFailed);
    }

    std::array<char, kUploadBlock> block{};
    while (result.bytesSent < fileSize && hooks.keepSending()) {
        // Never reads past the measured size, so a file that grows meanwhile cannot exceed the
        // announced length. A file of 2500 bytes goes out as 1024, 1024 and 452, with progress
        // 0.4096, 0.8192 and 1. An empty file skips the loop, and with it the division by
        // fileSize.
        const auto want =
            static_cast<std::size_t>(std::min<int64_t>(kUploadBlock, fileSize - result.bytesSent));
        const std::size_t n = std::fread(block.data(), 1, want, in.get());
        if (n == 0 ||
            !SendBlock(socket, std::span<const char>(block.data(), n), hooks, waits.sendStall)) {
            break;
        }
        result.bytesSent += static_cast<int64_t>(n);
        hooks.progress(static_cast<double>(result.bytesSent) / static_cast<double>(fileSize));
        if (!isForm) {
            base::DebugLine(kSource, " filelen = " + std::to_string(result.bytesSent) + " \r\n");
        }
    }
    in.reset();
    // A stop request, a short file and a failed send all end up here, told apart from success only
    // by the byte count.
    if (result.bytesSent < fileSize) {
        return end(kUploadIncomplete);
    }
    if (isForm && !SendText(socket, texts.closing)) {
        return end(kUploadSendFailed);
    }
    // Reported before the wait for the reply, as no more upload data follows; setting over keeps
    // end from reporting it again.
    hooks.sendingOver();
    over = true;

    if (isForm) {
        base::DebugLine(kSource, " Waite start ");
        // A pause that returns false ends the upload without reading the reply, so the result is
        // no reply even though the whole file was sent.
        if (!hooks.pause(waits.beforeFormReply)) {
            return end(kUploadNoReply);
        }
    }
    std::array<char, kReplyHeaderLimit + 1> reply{};
    const int got = socket.ReadHttpHeader(reply, kReplyHeaderLimit, settings.timeOut, 1);
    socket.CloseConnection();
    // A negative read result is clamped to 0, which makes the reply empty and the verdict
    // kUploadNoReply.
    result.verdict = JudgeUploadReply(
        job.form, std::string_view(reply.data(), static_cast<std::size_t>(std::max(got, 0))));
    if (isForm && result.verdict.code == kUploadNoReply) {
        base::DebugLine(kSource, " Waite error ");
    } else if (isForm && result.verdict.code == kUploadIncomplete) {
        base::DebugLine(kSource, " Error ");
    }
    return result;
}

// Loads the upload page, posts the restart and then loads the login page, with a pause before each
// of the last two. The request results are ignored, so a failed request does not stop the
// sequence, while a pause returning false skips the rest. CGIAPNAME is left at the last page
// requested.
void RestartAfterUpload(CgiSession& cgi, std::string_view password, const UploadWaits& waits,
                        const std::function<bool(std::chrono::milliseconds)>& pause) {
    base::DebugLine(kSource, " reboot start");
    cgi.texts().CGIAPNAME.set("/web/maintenance/mt_fw_upload.asp");
    cgi.HttpGetCgi(0);
    if (pause(waits.restartFirstPause)) {
        cgi.HttpPostText("/goform/CfgWriteFlashOK",
                         "B3=Restart&f_CookieValue=" + std::string(password));
        if (pause(waits.restartSecondPause)) {
            cgi.texts().CGIAPNAME.set("/web/login.asp");
            cgi.HttpGetCgi(0);
        }
    }
    base::DebugLine(kSource, " reboot end");
}

}  // namespace pv::http
