/*
 * Plays a camera's administration pages for a test. Building the object registers its handlers on
 * the server; they check the credentials first, then read or change the block, the last posts, the
 * counters and the triggers. The test reaches the same members through the accessors, so both
 * sides take mutex_; config_ can be read without it, as nothing changes it after construction. The
 * handlers hold a pointer to the object, so it has to live as long as the server may call them.
 */
#include "web_admin_camera.h"

#include <cstdlib>
#include <string_view>

#include "kit_base64.h"

namespace pv::testkit {

namespace {

constexpr const char* kRefusal = "HTTP/1.0 401 Unauthorized\r\n\r\nPassword Error";
constexpr const char* kNoContent = "HTTP/1.0 204 No Content\r\n\r\n";

// A POST whose body has come up to its closing blank line.
bool PostEndsWithBlankLine(std::string_view request) {
    if (!request.starts_with("POST")) {
        return true;
    }
    const std::string body = RequestBody(request);
    return body.size() >= 4 && body.ends_with("\r\n\r\n");
}

}  // namespace

WebAdminCamera::WebAdminCamera(HttpServer& server, WebAdminCameraConfig config)
    : config_(std::move(config)), block_(kImageBytes, '\0') {
    Install(server);
}

bool WebAdminCamera::Authorized(const std::string& request) const {
    // The line breaks on both sides make the whole header line count, so a longer credential that
    // merely begins with the right one is refused. Letter case matters, in the header's name too.
    const std::string expected =
        "\r\nAuthorization: Basic " + KitBase64(config_.userName + ":" + config_.password) + "\r\n";
    return request.find(expected) != std::string::npos;
}

void WebAdminCamera::Install(HttpServer& server) {
    server.handle(
        "/CONFIG.CGI",
        [this](const std::string& request) {
            if (!Authorized(request)) {
                return Respond(kRefusal);
            }
            std::lock_guard lock(mutex_);
            if (request.starts_with("POST")) {
                const std::string body = RequestBody(request);
                // Bytes after the first 8192 are dropped: a body of 8194 leaves a block of 8192.
                block_ = body.substr(0, kImageBytes);
                return Respond(kNoContent);
            }
            // The length is taken after the cut, so header and body agree: a cut of 100 announces
            // and sends 100 bytes, a cut of 9000 the whole 8192.
            const std::string body = block_.substr(0, cut_.value_or(block_.size()));
            return Respond("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                           "\r\n\r\n" + body);
        },
        [](std::string_view request) {
            // The block may hold any bytes, a blank line among them, so its end is told by the
            // count and not by PostEndsWithBlankLine.
            return !request.starts_with("POST") || RequestBody(request).size() >= kImageBytes;
        });

    const std::string io = "/IOCONTROL.CGI?CGIQUaere=";
    server.handle(
        io + "Image",
        [this](const std::string& request) {
            if (!Authorized(request)) {
                return Respond(kRefusal);
            }
            std::lock_guard lock(mutex_);
            if (request.starts_with("POST")) {
                // Kept raw, closing blank line included. The reply to a read is fixed and does not
                // follow what was posted.
                imagePost_ = RequestBody(request);
                return Respond(kNoContent);
            }
            return Respond(
                "HTTP/1.0 200 OK\r\n\r\nVideo_Mode=1&Compress=2&Frame_Rate=3&Bright_cntl=4&"
                "Contrast_cntl=5&Hue_cntl=6&Light_Freq=7\r\n");
        },
        PostEndsWithBlankLine);

    server.handle(
        io + "Datetime",
        [this](const std::string& request) {
            if (!Authorized(request)) {
                return Respond(kRefusal);
            }
            std::lock_guard lock(mutex_);
            if (request.starts_with("POST")) {
                clockPost_ = RequestBody(request);
                return Respond(kNoContent);
            }
            return Respond(
                "HTTP/1.0 200 OK\r\n\r\nDate_manual=2026-12-17&Time_manual=11:58:07\r\n");
        },
        PostEndsWithBlankLine);

    for (const bool factory : {false, true}) {
        // `factory` is captured by value, as the handler outlives its turn of the loop. The method
        // is not looked at, so a GET counts as a reset too.
        server.handle(io + (factory ? "Factory" : "Reset"),
                      [this, factory](const std::string& request) {
                          if (!Authorized(request)) {
                              return Respond(kRefusal);
                          }
                          std::lock_guard lock(mutex_);
                          // The conditional yields the counter itself, not a copy, so ++ raises
                          // the chosen one.
                          ++(factory ? factoryResets_ : resets_);
                          return Respond(kNoContent);
                      });
    }

    server.handle(
        "/IOCONTROL.CGI",
        [this](const std::string& request) {
            if (!Authorized(request)) {
                return Respond(kRefusal);
            }
            std::lock_guard lock(mutex_);
            if (request.starts_with("POST")) {
                const std::string body = RequestBody(request);
                for (std::size_t i = 0; i < triggers_.size(); ++i) {
                    const std::string name = "Trigger" + std::to_string(i + 1) + "=";
                    // The body has to begin with the name, so one post switches one trigger at
                    // most: "Trigger2=1" and a blank line set triggers_[1] to 1, atoi stopping at
                    // the line break, and leave triggers_[0] alone.
                    if (body.starts_with(name)) {
                        triggers_[i] = std::atoi(body.c_str() + name.size());
                    }
                }
                // The configured reply goes out whether or not a trigger matched, and after the
                // change is made.
                return Respond(config_.triggerSetReply);
            }
            return Respond("HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nTrigger1=" +
                         std::to_string(triggers_[0]) +
                         "&Trigger2=" + std::to_string(triggers_[1]) + "&ImageUpload=0\r\n\r\n");
        },
        PostEndsWithBlankLine);

    server.handle("/DevInfo.CGI", [this](const std::string& request) {
        if (!Authorized(request)) {
            return Respond(kRefusal);
        }
        return Respond("HTTP/1.0 200 OK\r\nContent-Length: " +
                       std::to_string(config_.devInfo.size()) + "\r\n\r\n" + config_.devInfo);
    });
}

std::string WebAdminCamera::block() const {
    std::lock_guard lock(mutex_);
    return block_;
}

void WebAdminCamera::setBlock(std::string bytes) {
    std::lock_guard lock(mutex_);
    block_ = std::move(bytes);
    // Keeps the block at 8192 bytes whatever the test hands in: 10 bytes get 8182 zeros behind
    // them, a longer string loses its tail.
    block_.resize(kImageBytes, '\0');
}

void WebAdminCamera::cutConfigReplies(std::optional<std::size_t> bytes) {
    std::lock_guard lock(mutex_);
    // nullopt serves the whole block again; the cut is made in the reply, so block() still returns
    // all of it.
    cut_ = bytes;
}

std::string WebAdminCamera::lastImagePost() const {
    std::lock_guard lock(mutex_);
    return imagePost_;
}

std::string WebAdminCamera::lastClockPost() const {
    std::lock_guard lock(mutex_);
    return clockPost_;
}

int WebAdminCamera::resets() const {
    std::lock_guard lock(mutex_);
    return resets_;
}

std::array<int, 2> WebAdminCamera::triggers() const {
    std::lock_guard lock(mutex_);
    return triggers_;
}

void WebAdminCamera::setTriggers(std::array<int, 2> states) {
    std::lock_guard lock(mutex_);
    triggers_ = states;
}

int WebAdminCamera::factoryResets() const {
    std::lock_guard lock(mutex_);
    return factoryResets_;
}

}  // namespace pv::testkit
