/*
 * Takes uploaded firmware files out of raw HTTP requests and keeps them for a test to look at. The
 * server's handler passes the whole request to Read, which splits it into header, announced body
 * and surplus, then takes the file from the form or from the bare body. A request that breaks the
 * expected layout is still recorded, with bodyMatchesLength left false and whatever was read up to
 * that point. The recorded uploads are shared between the server's threads and the test under one
 * mutex.
 */
#include "firmware_upload_page.h"

#include <cstdint>
#include <cstdlib>

namespace pv::testkit {

namespace {

constexpr std::string_view kEnd = "\r\n\r\n";

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The value of header field `name` (lower case), or empty.
std::string Field(std::string_view header, std::string_view name) {
    // Only the search uses the lower-case copy. Its offsets fit the original too, from which the
    // value is cut with its case kept, as a boundary needs.
    const std::string lower = Lower(header);
    const std::size_t at = lower.find("\r\n" + std::string(name) + ":");
    if (at == std::string::npos) {
        return {};
    }
    // Skips the CR LF, the name and the colon: 2 + 1 = 3 characters besides the name.
    std::size_t from = at + 3 + name.size();
    while (from < header.size() && header[from] == ' ') {
        ++from;
    }
    return std::string(header.substr(from, header.find("\r\n", from) - from));
}

// The quoted value of `key="..."` in a part head.
std::string Quoted(std::string_view head, std::string_view key) {
    const std::string marker = std::string(key) + "=\"";
    const std::size_t at = head.find(marker);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::size_t from = at + marker.size();
    return std::string(head.substr(from, head.find('"', from) - from));
}

// Walks the form part by part. With boundary "b" and the body "--b\r\nH\r\n\r\nDATA\r\n--b--", the
// head starts at 5 and ends at 6, the content runs from 10 to 14, and the closing "--" is looked
// for at 19. That plus 2 is the body's size of 21, so the length matches.
void ReadForm(ReceivedUpload& u) {
    const std::string type = Field(u.header, "content-type");
    const std::size_t b = type.find("boundary=");
    if (b == std::string::npos) {
        return;
    }
    u.boundary = type.substr(b + 9);
    const std::string open = "--" + u.boundary + "\r\n";
    const std::string next = "\r\n--" + u.boundary;
    const std::string closing = "--" + u.boundary + "--";
    // A Content-Length that is too short cuts off the closing boundary, and one that also counts
    // the CR LF after it leaves the body ending in that; both stop here without any parts.
    if (!u.body.starts_with(open) || !u.body.ends_with(closing) ||
        (u.afterBody != "\r\n" && !u.afterBody.empty())) {
        return;
    }
    std::size_t at = open.size();
    while (at < u.body.size()) {
        const std::size_t headEnd = u.body.find(kEnd, at);
        const std::size_t partEnd = u.body.find(next, at);
        if (headEnd == std::string::npos || partEnd == std::string::npos || headEnd > partEnd) {
            return;
        }
        const std::string head = u.body.substr(at, headEnd - at);
        const std::string content = u.body.substr(headEnd + 4, partEnd - headEnd - 4);
        // The leading space keeps this from matching inside filename="...".
        const std::string name = Quoted(head, " name");
        u.parts.emplace_back(name, content);
        if (name == "filename") {
            u.fileName = Quoted(head, "filename");
            u.file = content;
        }
        at = partEnd + next.size();
        // Behind a boundary stands "--" after the last part or CR LF before another one; anything
        // else ends the reading.
        if (u.body.compare(at, 2, "--") == 0) {
            u.bodyMatchesLength = at + 2 == u.body.size();
            return;
        }
        if (u.body.compare(at, 2, "\r\n") != 0) {
            return;
        }
        at += 2;
    }
}

}  // namespace

// The bytes depend on the size alone, so a test can build the same image again to compare with.
std::string KitFirmwareImage(std::size_t size) {
    std::string bytes(size, '\0');
    uint32_t x = 0x9E3779B9U ^ static_cast<uint32_t>(size);
    for (char& b : bytes) {
        x = x * 1664525U + 1013904223U;
        // Takes the top byte, because the low bits of such a generator repeat after short periods.
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}

ReceivedUpload FirmwareUploadPage::Read(const std::string& request) {
    ReceivedUpload u;
    const std::size_t end = request.find(kEnd);
    if (end == std::string::npos) {
        // Without the empty line nothing can be told apart, so all of it is kept as header.
        u.header = request;
        return u;
    }
    u.header = request.substr(0, end + kEnd.size());
    const std::string length = Field(u.header, "content-length");
    if (!length.empty()) {
        u.contentLength = std::strtoll(length.c_str(), nullptr, 10);
    }
    const std::string rest = request.substr(u.header.size());
    const auto announced = static_cast<std::size_t>(u.contentLength.value_or(0));
    u.body = rest.substr(0, announced);
    // substr throws when its start lies behind the end, which happens when fewer bytes came than
    // announced.
    u.afterBody = rest.size() > announced ? rest.substr(announced) : std::string();
    if (Lower(Field(u.header, "content-type")).starts_with("multipart/form-data")) {
        ReadForm(u);
    } else {
        // Without a Content-Length this stays false, and the body is empty, since 0 bytes count as
        // announced.
        u.bodyMatchesLength = u.contentLength && u.body.size() == announced && u.afterBody.empty();
        u.file = u.body;
    }
    return u;
}

FirmwareUploadPage::FirmwareUploadPage(HttpServer& server, const std::string& path,
                                       HttpResponse reply) {
    // Captures the shared record and not the page itself, so a late request still has somewhere to
    // write. The lock is needed because each connection is served on its own thread.
    server.handle(path, [received = received_, reply](const std::string& request) {
        std::lock_guard lock(received->mutex);
        received->uploads.push_back(Read(request));
        return reply;
    });
    server.route("/web/maintenance/mt_fw_upload.asp",
                 {HttpText("HTTP/1.0 200 OK", {"Content-Length: 2"}, "ok")});
    server.route("/goform/CfgWriteFlashOK", {"HTTP/1.0 200 OK\r\n\r\n"});
    server.route("/web/login.asp", {HttpText("HTTP/1.0 200 OK", {"Content-Length: 5"}, "login")});
}

std::vector<ReceivedUpload> FirmwareUploadPage::uploads() const {
    std::lock_guard lock(received_->mutex);
    return received_->uploads;
}

}  // namespace pv::testkit
