/*
 * Plays a camera on loopback, with web pages on the caller's HttpServer and fixed-size packets on
 * its own listener. A login stores its cookie in sessions_ and registers a logout page for it; the
 * audio page checks the same set. One thread accepts packet connections in turn, and for each
 * reads a packet, records it, answers and closes. The mutex guards the sessions, packets and
 * refusals, which web handlers, that thread and the test share; config_ stays unchanged after
 * construction and is read without it. The handlers keep a pointer to the camera, so it must live
 * as long as the server may call them.
 */
#include "ulvond_camera.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace pv::testkit {

namespace {

constexpr std::size_t kPacket = 128;
// Limits the wait for each piece of a packet, not for the packet as a whole.
constexpr std::chrono::milliseconds kReadWait{5000};

// The value of `name` in a form body "a=1&b=2".
std::string FormValue(const std::string& body, const std::string& name) {
    // The "=" belongs to the key, so looking for "a" does not match "ab=1".
    const std::string key = name + "=";
    std::size_t at = 0;
    while (at < body.size()) {
        // The last pair has no "&" after it, so its end is the body's size. For "b" in "a=1&b=2"
        // the second round has at 4 and end 7, and returns the one character at 6, "2". Values
        // come back as sent, without percent-decoding.
        const std::size_t end = std::min(body.find('&', at), body.size());
        if (body.compare(at, key.size(), key) == 0) {
            return body.substr(at + key.size(), end - at - key.size());
        }
        at = end + 1;
    }
    return {};
}

// Lowest byte first: 0x01020304 is stored as 04 03 02 01. The caller makes sure that four bytes
// exist at the offset.
void PutU32(std::string& out, std::size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
}

uint32_t U32(const std::string& in, std::size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        // The cast matters where char is signed: a byte of 0xFF would otherwise extend its sign
        // over the higher bytes.
        v = (v << 8) | static_cast<uint8_t>(in[at + static_cast<std::size_t>(i)]);
    }
    return v;
}

// A text in a field: at most field - 1 bytes, the rest zero.
void PutField(std::string& out, std::size_t at, std::size_t field, const std::string& text) {
    // Writes no terminator itself; the zeros after the text come from the buffer, which callers
    // create zero-filled.
    std::memcpy(out.data() + at, text.data(), std::min(text.size(), field - 1));
}

// The text at `at` up to its zero, within `field` bytes.
std::string TextAt(const std::string& in, std::size_t at, std::size_t field) {
    const std::string piece = in.substr(at, field);
    // A field with no zero in it gives all its bytes, since substr accepts npos as a length.
    return piece.substr(0, piece.find('\0'));
}

}  // namespace

UlvondCamera::UlvondCamera(HttpServer& web, UlvondCameraConfig config)
    : config_(std::move(config)), web_(web), listener_("UlvondCamera") {
    // The pages and all members are ready before the thread starts, as the thread uses them at
    // once.
    InstallPages(web);
    acceptor_ = std::thread([this] { acceptLoop(); });
}

UlvondCamera::~UlvondCamera() {
    stop();
}

// The flag is set before the wake, so the loop sees it when it next checks. The join lets a
// connection being served finish first. A second call, such as the destructor's after a test's
// own, finds nothing to join.
void UlvondCamera::stop() {
    stopping_ = true;
    listener_.wake();
    if (acceptor_.joinable()) {
        acceptor_.join();
    }
}

std::set<std::string> UlvondCamera::sessions() const {
    std::lock_guard lock(mutex_);
    return sessions_;
}

std::vector<std::string> UlvondCamera::packets() const {
    std::lock_guard lock(mutex_);
    return packets_;
}

void UlvondCamera::InstallPages(HttpServer& web) {
    web.handle("/goform/formLogin", [this](const std::string& request) {
        const std::string body = RequestBody(request);
        const std::string cookie = FormValue(body, "f_CookieValue");
        // An empty cookie is refused even with the right login, as it could not identify a
        // session.
        if (cookie.empty() || FormValue(body, "f_LOGIN") != config_.login) {
            return Respond("HTTP/1.0 302 Redirect\r\nLocation: /error.asp\r\n\r\n");
        }
        {
            // The inner block releases the mutex before the call into the server that registers
            // the logout page.
            std::lock_guard lock(mutex_);
            sessions_.insert(cookie);
        }
        web_.handle("/goform/formLogout?f_CookieValue=" + cookie,
                    [this, cookie](const std::string&) {
                        std::lock_guard lock(mutex_);
                        // The erase count tells whether the cookie was still logged in: the first
                        // logout gets 200, a repeated one 404.
                        const bool known = sessions_.erase(cookie) > 0;
                        return Respond(known ? "HTTP/1.0 200 OK\r\n\r\nLogged out"
                                             : "HTTP/1.0 404 Not Found\r\n\r\n");
                    });
        return Respond("HTTP/1.0 302 Redirect\r\nLocation: /index.asp\r\n\r\n");
    });
    web.handle("/goform/Play_Audio_On", [this](const std::string& request) {
        const std::string cookie = FormValue(RequestBody(request), "f_CookieValue");
        std::lock_guard lock(mutex_);
        return Respond(sessions_.contains(cookie)
                           ? "HTTP/1.0 302 Redirect\r\nLocation: /audio.asp\r\n\r\n"
                           : "HTTP/1.0 302 Redirect\r\nLocation: /error.asp\r\n\r\n");
    });
    // This page and the next are built once, here, while the handlers above work out their answer
    // for each request.
    web.route("/getPort.asp",
              Respond(config_.portPage ? "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n" +
                                             *config_.portPage
                                       : "HTTP/1.0 404 Not Found\r\n\r\nno such page"));
    web.route("/web/advanced/adv_video_image.asp",
              Respond("HTTP/1.0 200 OK\r\n\r\n<form><input type=\"text\" name=\"f_ZEL_LOCATION\" "
                      "value=\"" +
                      config_.location + "\"></form>"));
}

void UlvondCamera::acceptLoop() {
    while (!stopping_) {
        const int fd = listener_.acceptNext();
        if (fd < 0) {
            return;
        }
        serve(fd);
        ::close(fd);
    }
}

void UlvondCamera::serve(int fd) {
    std::string request;
    char chunk[kPacket];
    // TCP may deliver a packet in pieces, so reading goes on until 128 bytes are there. Each recv
    // asks only for the rest: after 100 bytes, for 28.
    while (request.size() < kPacket && listener_.waitReadable(fd, kReadWait)) {
        const ssize_t n = ::recv(fd, chunk, kPacket - request.size(), 0);
        if (n <= 0) {
            break;
        }
        request.append(chunk, static_cast<std::size_t>(n));
    }
    // A packet cut short by a close, an error or the time limit is neither recorded nor answered.
    if (request.size() < kPacket) {
        return;
    }
    bool refused = false;
    {
        // Recording comes before the answer, so a client that has its answer can rely on the
        // packet being in packets().
        std::lock_guard lock(mutex_);
        packets_.push_back(request);
        // Only a matching command uses up a refusal. With two refusals set for command 46, a
        // command 45 in between is answered as usual and leaves the count at two.
        if (refusals_ > 0 && (!refusedCommand_ || *refusedCommand_ == U32(request, 16))) {
            --refusals_;
            refused = true;
        }
    }
    // MSG_NOSIGNAL keeps a client that has already closed its end from killing the test program
    // with SIGPIPE.
    const std::string answer = reply(request, refused);
    ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
}

// Replaces whatever was set before rather than adding to it; a count of 0 cancels the refusals.
void UlvondCamera::refuseNextCommands(int count, std::optional<uint32_t> command) {
    std::lock_guard lock(mutex_);
    refusals_ = count;
    refusedCommand_ = command;
}

std::string UlvondCamera::reply(const std::string& request, bool refused) const {
    const uint32_t command = U32(request, 16);
    if (command == 95) {
        const std::size_t count = config_.accessPoints.size();
        // A 20-byte header, then 59 bytes per item: 4 + 18 + 33 and four single bytes. Two items
        // make 138 bytes, the second starting at 79.
        std::string out(20 + 59 * count, '\0');
        std::memcpy(out.data(), config_.tag.data(), std::min<std::size_t>(config_.tag.size(), 10));
        PutU32(out, 16, config_.announcedAccessPoints.value_or(static_cast<uint32_t>(count)));
        for (std::size_t i = 0; i < count; ++i) {
            const UlvondAccessPointItem& ap = config_.accessPoints[i];
            const std::size_t at = 20 + 59 * i;
            PutU32(out, at, ap.magic);
            PutField(out, at + 4, 18, ap.bssid);
            PutField(out, at + 22, 33, ap.ssid);
            out[at + 55] = static_cast<char>(ap.channel);
            out[at + 56] = static_cast<char>(ap.encryptionMode);
            out[at + 57] = static_cast<char>(ap.signalStrength);
            out[at + 58] = static_cast<char>(ap.bssMode);
        }
        return out;
    }
    std::string data;
    bool accepted = !refused;
    if (command == 83) {
        // Only 104 bytes fit behind the 24-byte header of a 128-byte reply, so the rest of the
        // block is left out.
        data.assign(config_.status.begin(), config_.status.begin() + 104);
    } else if (command == 45) {
        accepted = accepted && TextAt(request, 20, 64) == config_.userId;
    } else if (const auto it = config_.values.find(command); it != config_.values.end()) {
        data = it->second;
    }
    std::string out(kPacket, '\0');
    std::memcpy(out.data(), config_.tag.data(), std::min<std::size_t>(config_.tag.size(), 10));
    PutU32(out, 16, accepted ? config_.replyStatus : 0);
    // The full length is announced although the copy below stops at 104 bytes: a 200-byte value
    // announces 200 and carries 104.
    PutU32(out, 20, config_.announcedValueLength.value_or(static_cast<uint32_t>(data.size())));
    std::memcpy(out.data() + 24, data.data(), std::min<std::size_t>(data.size(), 104));
    return out;
}

std::ostream& operator<<(std::ostream& out, const UlvondCommand& c) {
    return out << c.command << " \"" << c.text << "\"";
}

// The code is a 32-bit little-endian word at 16, the value text at 20 (64
// bytes; the account command's password at 84, 44 bytes).
std::vector<UlvondCommand> UlvondCamera::commands(std::size_t from) const {
    std::vector<UlvondCommand> decoded;
    // Works on a copy that packets() takes under the lock, so decoding holds up nobody. Recorded
    // packets are full size, which keeps the fixed offsets in range, and a start past the end
    // gives an empty list.
    const std::vector<std::string> received = packets();
    for (std::size_t i = from; i < received.size(); ++i) {
        const std::string& p = received[i];
        const uint32_t command = U32(p, 16);
        decoded.push_back({command, command == 46 ? TextAt(p, 20, 64) + "/" + TextAt(p, 84, 44)
                                                  : TextAt(p, 20, 64)});
    }
    return decoded;
}

}  // namespace pv::testkit
