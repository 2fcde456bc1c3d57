/*
 * Registers handlers on an HttpServer that log pan/tilt commands and give fixed answers. A handler
 * first appends to commands_ and wakes the waiters, then blocks while held_ is set, so a test can
 * hold the pages, see a command arrive through waitForCommands() and then release the answer.
 * mutex_ guards commands_ and held_, and one condition variable serves both waits. The handlers
 * keep this, so the object must live as long as the server may call them.
 */
#include "pan_tilt_pages.h"

#include "kit_base64.h"

namespace pv::testkit {

namespace {

HttpResponse Answer(std::string bytes, std::chrono::milliseconds delay) {
    HttpResponse r;
    r.bytes = std::move(bytes);
    r.delayBefore = delay;
    return r;
}

// The body of a text POST: what follows the header, without the blank line
// the request ends with.
std::string TextBody(const std::string& request) {
    std::string body = RequestBody(request);
    if (body.ends_with("\r\n\r\n")) {
        body.resize(body.size() - 4);
    }
    return body;
}

}  // namespace

PanTiltPages::PanTiltPages(HttpServer& server, PanTiltPagesConfig config)
    : config_(std::move(config)) {
    server.handle("/pantiltcontrol.cgi", [this](const std::string& request) {
        // The match includes the line ends on both sides, so a longer credential that merely
        // starts the same is refused. A refused request is neither kept nor held.
        const std::string expected = "\r\nAuthorization: Basic " +
                                     KitBase64(config_.userName + ":" + config_.password) + "\r\n";
        if (request.find(expected) == std::string::npos) {
            return Answer("HTTP/1.0 401 Unauthorized\r\n\r\n", config_.answerDelay);
        }
        Keep("POST /pantiltcontrol.cgi " + TextBody(request));
        WaitWhileHeld();
        return Answer("HTTP/1.0 200 OK\r\n\r\n", config_.answerDelay);
    });
    std::vector<std::string> pages;
    for (const char* direction : {"up", "down", "left", "right", "home"}) {
        pages.push_back(std::string("/goform/CfgPT_Direction?f_PT_DIRECTION=") + direction);
    }
    for (int action : {-1, -2, -3, -4}) {
        pages.push_back("/goform/ptact?f_mvaction=" + std::to_string(action) +
                        "&f_ptHstep=-1&f_ptVstep=-1");
    }
    pages.push_back("/goform/ptact?f_mvaction=2");
    for (const std::string& page : pages) {
        // page is captured by value, as the loop variable is gone when a request comes.
        server.handle(page, [this, page](const std::string&) {
            Keep("GET " + page);
            WaitWhileHeld();
            return Answer("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nOK", config_.answerDelay);
        });
    }
}

PanTiltPages::~PanTiltPages() {
    release();
}

void PanTiltPages::hold() {
    std::lock_guard lock(mutex_);
    held_ = true;
}

void PanTiltPages::release() {
    {
        std::lock_guard lock(mutex_);
        held_ = false;
    }
    // Handlers and waitForCommands() share arrived_, so waking a single thread could wake the
    // wrong one.
    arrived_.notify_all();
}

void PanTiltPages::WaitWhileHeld() {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::minutes(1), [&] { return !held_; });
}

void PanTiltPages::Keep(std::string command) {
    {
        std::lock_guard lock(mutex_);
        commands_.push_back(std::move(command));
    }
    arrived_.notify_all();
}

std::vector<std::string> PanTiltPages::commands() const {
    std::lock_guard lock(mutex_);
    return commands_;
}

bool PanTiltPages::waitForCommands(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, timeout, [&] { return commands_.size() >= count; });
}

}  // namespace pv::testkit
