/*
 * Plays the web pages of one of two camera families on an HttpServer, picked by config_.family.
 * The handlers lock mutex_, pass the request to Take(), which records it and decides on a refusal,
 * and then answer. Accepted posts of network, wireless and user settings change config_ in place,
 * so later reads, logins and the accessors see the new values. Family 4 takes lines under section
 * headers, family 5 form-encoded fields. Credentials are checked on the login pages alone.
 */
#include "web_form_camera.h"

#include <cstdlib>
#include <stdexcept>

#include "kit_base64.h"

namespace pv::testkit {

namespace {

constexpr const char* kRefused = "HTTP/1.0 500 Internal Error\r\n\r\n";
constexpr const char* kDone = "HTTP/1.0 200 OK\r\n\r\n";
constexpr const char* kRedirect = "HTTP/1.0 302 Found\r\nLocation: /index.html\r\n\r\n";
constexpr const char* kUnauthorized = "HTTP/1.0 401 Unauthorized\r\n\r\n";
constexpr const char* kSerial = "c2VyaWFs";

HttpResponse Page(const std::string& body) {
    return Respond("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                   "\r\n\r\n" + body);
}

std::string Lines(const std::vector<FormParameter>& parameters) {
    std::string body;
    for (const FormParameter& p : parameters) {
        body += p.name + "=" + p.value + "\r\n";
    }
    return body;
}

// The pieces of a body split at `separator`, the empty ones left out.
std::vector<std::string> Pieces(const std::string& body, std::string_view separator) {
    // With "&", the body "a&&b" gives "a" and "b"; the empty piece between is passed over. The
    // separator must not be empty, or `at` would stop moving.
    std::vector<std::string> pieces;
    std::size_t at = 0;
    while (at <= body.size()) {
        // With no further separator find() gives npos, the largest value, so min() makes the rest
        // of the body the last piece; `at` then lands past the end and stops the loop.
        const std::size_t end = std::min(body.find(separator, at), body.size());
        if (end > at) {
            pieces.push_back(body.substr(at, end - at));
        }
        at = end + separator.size();
    }
    return pieces;
}

// "%2B" to '+', '+' to a blank, as a form body carries them.
std::string FormDecoded(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' with fewer than two characters after it is kept as it is. The text is passed over
        // once, so a '+' that came from "%2B" does not become a blank: "a%2Bb+c" gives "a+b c".
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(
                std::strtol(std::string(text.substr(i + 1, 2)).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += text[i] == '+' ? ' ' : text[i];
        }
    }
    return out;
}

// Sets `name` when the page holds it; false when it does not.
bool SetHeld(std::vector<FormParameter>& page, const std::string& name, const std::string& value) {
    // Changes the first entry of that name and never adds one, so a page keeps its names and their
    // order.
    for (FormParameter& p : page) {
        if (p.name == name) {
            p.value = value;
            return true;
        }
    }
    return false;
}

std::pair<std::string, std::string> NameAndValue(const std::string& piece) {
    // Split at the first '=', so a base64 value keeps its padding: "k=ab==" gives "k" and "ab==".
    // A piece without '=' is a name with an empty value.
    const std::size_t eq = piece.find('=');
    if (eq == std::string::npos) {
        return {piece, {}};
    }
    return {piece.substr(0, eq), piece.substr(eq + 1)};
}

bool IsPost(const std::string& request) {
    return request.starts_with("POST");
}

}  // namespace

WebFormCamera::WebFormCamera(HttpServer& server, WebFormCameraConfig config)
    : config_(std::move(config)) {
    if (config_.family == 4) {
        InstallGoform(server);
    } else if (config_.family == 5) {
        InstallSystemPages(server);
    } else {
        throw std::invalid_argument("WebFormCamera: family 4 or 5");
    }
}

// Records the request and tells whether the page may act on it. It takes no lock itself, so the
// handler must hold mutex_ already.
bool WebFormCamera::Take(const std::string& request, const std::string& path) {
    FormRequest record{request.substr(0, request.find(' ')), path, RequestBody(request), false};
    // Only posts use up refusals: with a count of 2 and an empty path, a POST, a GET and a POST
    // are refused, taken and refused. With a path set, posts to other pages pass and leave the
    // count alone.
    if (IsPost(request) && refusals_ > 0 && (refusedPath_.empty() || refusedPath_ == path)) {
        --refusals_;
        record.refused = true;
    }
    // Refused requests are kept too, marked as such; postsTo() leaves them out.
    requests_.push_back(record);
    return !record.refused;
}

bool WebFormCamera::LoggedIn(const std::string& request) const {
    // Built from config_ at each call, so once a user page has changed the credentials the old
    // ones fail. The caller holds mutex_, since those pages write the same fields.
    const std::string expected =
        "\r\nAuthorization: Basic " + KitBase64(config_.userName + ":" + config_.password) + "\r\n";
    return request.find(expected) != std::string::npos;
}

void WebFormCamera::InstallGoform(HttpServer& server) {
    const auto servePage = [this, &server](const std::string& path, auto body) {
        // `body` runs at each request, under the lock, so the page shows the settings as they are
        // then. Path and body are copied because servePage's arguments are gone by the time the
        // handler runs.
        server.handle(path, [this, path, body](const std::string& request) {
            std::lock_guard lock(mutex_);
            Take(request, path);
            return Page(body());
        });
    };
    servePage("/goform/serial", [] { return std::string(kSerial); });
    servePage("/cgi-bin/devinfo.cgi", [this] { return config_.deviceInfo; });
    servePage("/cgi-bin/config.cgi", [this] {
        return "[Network]\r\n" + Lines(config_.network) + "[Wireless]\r\n" +
               Lines(config_.wireless);
    });
    server.handle("/goform/login", [this](const std::string& request) {
        std::lock_guard lock(mutex_);
        Take(request, "/goform/login");
        return LoggedIn(request) ? Page("Administrator=1\r\n") : Respond(kUnauthorized);
    });
    server.handle("/cgi-bin/network_cfg.cgi", [this](const std::string& request) {
        std::lock_guard lock(mutex_);
        // The refusal comes before any line is read, so a refused post leaves the settings as they
        // were.
        if (!Take(request, "/cgi-bin/network_cfg.cgi")) {
            return Respond(kRefused);
        }
        // Lines of the two sections; a name is looked for in its section's
        // settings, or in both before any section header.
        std::vector<FormParameter>* section = nullptr;
        for (const std::string& line : Pieces(RequestBody(request), "\r\n")) {
            if (line == "[Network]") {
                section = &config_.network;
            } else if (line == "[Wireless]") {
                section = &config_.wireless;
            } else if (!line.starts_with('[')) {
                // The value is stored as it stands, with no form decoding. A name that is not held
                // is dropped, and the post is still answered as done.
                const auto [name, value] = NameAndValue(line);
                if (section != nullptr) {
                    SetHeld(*section, name, value);
                } else if (!SetHeld(config_.network, name, value)) {
                    SetHeld(config_.wireless, name, value);
                }
            }
        }
        return Respond(kDone);
    });
    // The other pages of a whole configuration write: taken as they come.
    for (const char* page :
         {"/cgi-bin/system_cfg.cgi", "/cgi-bin/video_cfg.cgi", "/cgi-bin/image_cfg.cgi",
          "/goform/trigger_cfg", "/cgi-bin/upload_cfg.cgi"}) {
        // These posts change no settings; they are only recorded, for requests() and postsTo() to
        // show.
        server.handle(page, [this, path = std::string(page)](const std::string& request) {
            std::lock_guard lock(mutex_);
            return Respond(Take(request, path) ? kDone : kRefused);
        });
    }
    server.handle("/goform/users_cfg", [this](const std::string& request) {
        std::lock_guard lock(mutex_);
        if (!Take(request, "/goform/users_cfg")) {
            return Respond(kRefused);
        }
        bool passwords = false;
        for (const std::string& line : Pieces(RequestBody(request), "\r\n")) {
            if (line.starts_with('[')) {
                // Each header switches this on or off, so lines of other sections are passed over.
                passwords = line == "[Password]";
            } else if (passwords) {
                const auto [name, value] = NameAndValue(line);
                // Each line replaces both values, so with several users the last one is the login
                // that counts. The name comes plain, the password in base64.
                config_.userName = name;
                config_.password = KitBase64Decode(value);
            }
        }
        return Respond(kDone);
    });
    server.handle("/cgi-bin/reboot.cgi", [this](const std::string& request) {
        std::lock_guard lock(mutex_);
        Take(request, "/cgi-bin/reboot.cgi");
        ++resets_;
        return Page("Restarting");
    });
}

void WebFormCamera::InstallSystemPages(HttpServer& server) {
    server.handle("/goform/serial.cgi", [this](const std::string& request) {
        std::lock_guard lock(mutex_);
        Take(request, "/goform/serial.cgi");
        return Page(kSerial);
    });
    server.handle("/system_information.cgi", [this](const std::string& request) {
        std::lock_guard lock(mutex_);
        Take(request, "/system_information.cgi");
        return Page("f_Model=KIT\r\n");
    });
    for (const bool wireless : {false, true}) {
        const std::string path = wireless ? "/wireless.cgi" : "/system_network.cgi";
        server.handle(path, [this, path, wireless](const std::string& request) {
            std::lock_guard lock(mutex_);
            std::vector<FormParameter>& page = wireless ? config_.wireless : config_.network;
            if (!Take(request, path)) {
                return Respond(kRefused);
            }
            // A read gets one "name=value" line per setting, although a post brings them joined by
            // '&'.
            if (!IsPost(request)) {
                return Page(Lines(page));
            }
            // Split first and decoded after, so an encoded separator stays inside its value:
            // "a=1%262" sets a to "1&2" if the page holds a.
            for (const std::string& piece : Pieces(RequestBody(request), "&")) {
                const auto [name, value] = NameAndValue(piece);
                SetHeld(page, FormDecoded(name), FormDecoded(value));
            }
            return Respond(kRedirect);
        });
    }
    server.handle("/login.cgi", [this](const std::string& request) {
        std::lock_guard lock(mutex_);
        Take(request, "/login.cgi");
        // A wrong login gets a 200 as well, and only the login line in the body tells the two
        // apart; family 4 answers 401 instead.
        return Page(LoggedIn(request) ? "login=1\r\ngroup=0\r\n" : "login=0\r\ngroup=0\r\n");
    });
    server.handle("/system_useradd.cgi", [this](const std::string& request) {
        std::lock_guard lock(mutex_);
        if (!Take(request, "/system_useradd.cgi")) {
            return Respond(kRefused);
        }
        for (const std::string& piece : Pieces(RequestBody(request), "&")) {
            const auto [name, value] = NameAndValue(piece);
            // A field that is not in the body leaves its setting alone.
            if (name == "f_User") {
                config_.userName = FormDecoded(value);
            } else if (name == "f_PassA") {
                // The form decoding must come first: base64 may hold '+' and '=', which a form
                // carries as "%2B" and "%3D".
                config_.password = KitBase64Decode(FormDecoded(value));
            }
        }
        return Respond(kRedirect);
    });
    server.handle("/system_reboot.cgi", [this](const std::string& request) {
        std::lock_guard lock(mutex_);
        if (!Take(request, "/system_reboot.cgi")) {
            return Respond(kRefused);
        }
        // A refused restart has returned above and is not counted.
        ++resets_;
        return Respond(kRedirect);
    });
}

std::optional<std::string> WebFormCamera::value(std::string_view name) const {
    std::lock_guard lock(mutex_);
    // The network settings are searched first and win when both hold the name. nullopt means that
    // neither does, which differs from an empty value.
    for (const auto* page : {&config_.network, &config_.wireless}) {
        for (const FormParameter& p : *page) {
            if (p.name == name) {
                return p.value;
            }
        }
    }
    return std::nullopt;
}

std::vector<FormParameter> WebFormCamera::network() const {
    std::lock_guard lock(mutex_);
    return config_.network;
}

std::vector<FormParameter> WebFormCamera::wireless() const {
    std::lock_guard lock(mutex_);
    return config_.wireless;
}

std::string WebFormCamera::userName() const {
    std::lock_guard lock(mutex_);
    return config_.userName;
}

std::string WebFormCamera::password() const {
    std::lock_guard lock(mutex_);
    return config_.password;
}

int WebFormCamera::resets() const {
    std::lock_guard lock(mutex_);
    return resets_;
}

std::vector<FormRequest> WebFormCamera::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<std::string> WebFormCamera::postsTo(std::string_view path) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> bodies;
    for (const FormRequest& r : requests_) {
        // The path must match whole. Bodies are given in order of arrival, raw as posted.
        if (r.method == "POST" && r.path == path && !r.refused) {
            bodies.push_back(r.body);
        }
    }
    return bodies;
}

void WebFormCamera::refuseNextPosts(int count, std::string path) {
    std::lock_guard lock(mutex_);
    // Replaces what is left of an earlier call instead of adding to it; a count of 0 ends the
    // refusals.
    refusals_ = count;
    refusedPath_ = std::move(path);
}

}  // namespace pv::testkit
