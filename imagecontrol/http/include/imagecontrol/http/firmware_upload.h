// The firmware upload of the web cameras: one HTTP POST of the file to the
// camera's upload page (CGIAPNAME), as a multipart form (families 0 to 3)
// or as the bare octet stream (families 4 and 5), and the camera's verdict
// read from its reply. A form upload the camera accepts is followed by the
// restart sequence of its maintenance pages.
//
// The file goes in blocks of 1024 bytes; each block sent is reported as the
// fraction of the file sent so far. Sending stops when a read or a send
// fails, when the caller stops it, or when the camera takes nothing for the
// stall bound; an upload that did not send the whole file is never
// reported as accepted. The multipart file name is escaped, so no name can
// end its quoted text or add lines to the part head.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "imagecontrol/http/cgi_session.h"
#include "imagecontrol/http/http_request.h"
#include "pv/net/socket_client.h"

namespace pv::http {

enum class UploadForm { Multipart, OctetStream };

// The outcome codes of an upload (longErrCode).
enum UploadCode : int32_t {
    kUploadRunning = -1,
    kUploadNoFile = 1,  // the file cannot be opened, or no file name was given
    kUploadSendFailed = 14,
    kUploadAccepted = 20,
    kUploadConnectFailed = 22,
    kUploadNoReply = 25,
    kUploadIncomplete = 26,  // not all of the file went, or the camera refused
    kUploadBadHeader = 27,   // a reply without a complete header
};

// "-----------------" and the calendar time in seconds.
std::string UploadBoundary(int64_t seconds);

// The file name as the quoted filename of the part head carries it: '"',
// CR and LF become %22, %0D and %0A; everything else stays as it is.
std::string EscapeFormFileName(std::string_view name);

// The texts around the file's bytes in the form's body: the opening
// boundary and the file part's head; and the closing boundaries with the
// "B1" and "f_CookieValue" parts.
struct MultipartTexts {
    std::string head;
    std::string closing;
};
MultipartTexts MultipartTextsFor(std::string_view boundary, std::string_view fileName,
                                 std::string_view password);

// The form's Content-Length: every byte of the body except the CR LF behind
// the closing boundary, which the cameras take after the announced body.
int64_t MultipartContentLength(const MultipartTexts& texts, int64_t fileSize);

// The request line and header lines of the upload, ending with the empty
// line; nullopt when a text would carry a line break into them.
std::optional<std::string> UploadRequestHead(UploadForm form, const HttpSettings& settings,
                                             bool viaProxy, std::string_view path,
                                             std::string_view boundary,
                                             std::string_view authorization, int64_t contentLength);

struct UploadVerdict {
    int32_t code = kUploadNoReply;
    std::optional<std::string> refusal;  // a refused reply's first 16 bytes
    bool restart = false;                // the form was accepted: restart the camera
};

// The camera's verdict on its reply header: accepted when the status line
// holds 302 (the form) or 200 or 302 (the octet stream); refused (26) for
// any other complete header; 27 when the header is not complete; 25 for an
// empty reply.
UploadVerdict JudgeUploadReply(UploadForm form, std::string_view reply);

struct UploadJob {
    UploadForm form = UploadForm::Multipart;
    std::string path;  // the upload page
    std::filesystem::path file;
    std::string fileName;       // the name the form gives the file
    std::string password;       // the form's cookie part
    std::string authorization;  // the octet stream's Basic value
    int64_t boundarySeconds = 0;
};

struct UploadWaits {
    // The form's wait before the camera's reply is read.
    std::chrono::milliseconds beforeFormReply{35000};
    // How long the camera may take no bytes before the upload gives up.
    std::chrono::milliseconds sendStall{30000};
    // The restart sequence's pauses after its first and second request.
    std::chrono::milliseconds restartFirstPause{5000};
    std::chrono::milliseconds restartSecondPause{3000};
};

struct UploadHooks {
    // False stops sending (the host's Stop).
    std::function<bool()> keepSending = [] { return true; };
    // The fraction of the file sent, after each block.
    std::function<void(double)> progress = [](double) {};
    // Once per upload, when the sending is over (whatever its outcome) and
    // before the reply is read.
    std::function<void()> sendingOver = [] {};
    // Sleeps; false when the wait was cut short because the upload must end.
    std::function<bool(std::chrono::milliseconds)> pause = [](std::chrono::milliseconds d) {
        std::this_thread::sleep_for(d);
        return true;
    };
};

struct UploadResult {
    UploadVerdict verdict;
    int64_t bytesSent = 0;  // of the file
};

// The whole upload on `socket` (which another thread may close to end it).
UploadResult RunFirmwareUpload(const HttpSettings& settings, const UploadJob& job,
                               const UploadWaits& waits, const UploadHooks& hooks,
                               net::SocketClient& socket);

// After an accepted form upload: the upload page read again, the restart
// posted with the password as cookie, and the login page read, with the
// pauses of `waits` between them. The session's texts and longErrCode
// change as its requests change them.
void RestartAfterUpload(CgiSession& cgi, std::string_view password, const UploadWaits& waits,
                        const std::function<bool(std::chrono::milliseconds)>& pause);

}  // namespace pv::http
