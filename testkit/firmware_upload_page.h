// The firmware upload page of a kit web camera, on the kit's HTTP server: it
// takes the POST of a firmware file as a multipart form or as the bare
// octet stream, checks the body against its Content-Length, takes the file
// out of it, and answers with the reply it was given. It also serves the
// pages the camera's restart sequence asks for.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "http_server.h"

namespace pv::testkit {

struct ReceivedUpload {
    std::string header;  // request line and header lines, with the empty line
    std::optional<int64_t> contentLength;
    std::string body;       // the Content-Length bytes behind the header
    std::string afterBody;  // what came behind them
    // The form: the boundary of Content-Type, the parts in order (name and
    // content) and the file part's filename text as it came.
    std::string boundary;
    std::vector<std::pair<std::string, std::string>> parts;
    std::string fileName;
    // The body is the form's whole text, from its first boundary to its
    // closing one, and at most the CR LF that ends that line follows it (a
    // proxy does not pass it on); the octet stream: the body is all that came.
    bool bodyMatchesLength = false;
    std::string file;  // the file as the page took it
};

// A firmware image of `size` bytes without repeats, so a block lost,
// doubled or moved anywhere makes a different file.
std::string KitFirmwareImage(std::size_t size);

class FirmwareUploadPage {
public:
    // Serves `path` on `server` with `reply` after each upload.
    FirmwareUploadPage(HttpServer& server, const std::string& path, HttpResponse reply);

    std::vector<ReceivedUpload> uploads() const;

    // Splits one raw request as the page reads it.
    static ReceivedUpload Read(const std::string& request);

private:
    // Shared with the server's handler, which may run after the page is gone.
    struct Received {
        std::mutex mutex;
        std::vector<ReceivedUpload> uploads;
    };
    std::shared_ptr<Received> received_ = std::make_shared<Received>();
};

}  // namespace pv::testkit
