// A kit camera of the two web-form families on an HttpServer, holding its
// network and wireless settings and its administrator account:
//
// - family 4 serves "/goform/serial", "/cgi-bin/devinfo.cgi" and the
//   configuration page "/cgi-bin/config.cgi" (the network settings under
//   "[Network]", the wireless ones under "[Wireless]", one "name=value" line
//   each), answers the login "/goform/login" with "Administrator=1", takes
//   the posts of "/cgi-bin/network_cfg.cgi" (lines, sections as served), of
//   the other pages of a whole configuration write (system, video, image,
//   trigger and upload settings, taken as they come) and
//   "/goform/users_cfg" (the password as Base64 under "[Password]") and
//   restarts on "/cgi-bin/reboot.cgi";
// - family 5 serves "/goform/serial.cgi", "/system_information.cgi",
//   "/system_network.cgi" and "/wireless.cgi" (one "name=value" line each),
//   answers the login "/login.cgi" with "login=1" and "group=0", takes the
//   posts of "/system_network.cgi" and "/wireless.cgi" ("a=1&b=2", each page
//   only its own names) and "/system_useradd.cgi" (f_User, f_PassA: the
//   form-encoded Base64 of the password) with a 302 redirect, and restarts on
//   a post of "/system_reboot.cgi".
//
// A post changes the values the camera holds, so a later read returns them.
// The logins check the Basic credentials against the held account; the
// other pages take the requests as they come. Every request is recorded, and
// the next posts can be refused with "500 Internal Error", which the image
// control reads as a failure.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http_server.h"

namespace pv::testkit {

struct FormParameter {
    std::string name;
    std::string value;
};

struct WebFormCameraConfig {
    std::int32_t family = 5;  // 4 or 5
    std::string userName = "admin";
    std::string password = "secret";
    // Family 4: the body of "/cgi-bin/devinfo.cgi", the 228 bytes of the
    // camera's identity record that follow its header.
    std::string deviceInfo = std::string(228, '\0');
    // The settings as the camera's pages list them, in this order.
    std::vector<FormParameter> network;
    std::vector<FormParameter> wireless;
};

// A request the camera received: its method, its target, its body (empty
// for a GET), and whether it was refused.
struct FormRequest {
    std::string method;
    std::string path;
    std::string body;
    bool refused = false;
};

class WebFormCamera {
public:
    WebFormCamera(HttpServer& server, WebFormCameraConfig config);
    WebFormCamera(const WebFormCamera&) = delete;
    WebFormCamera& operator=(const WebFormCamera&) = delete;

    // The value of a network or wireless setting as held now.
    std::optional<std::string> value(std::string_view name) const;
    std::vector<FormParameter> network() const;
    std::vector<FormParameter> wireless() const;
    std::string userName() const;
    std::string password() const;
    int resets() const;
    std::vector<FormRequest> requests() const;
    // The bodies of the posts to `path` that the camera took, in order.
    std::vector<std::string> postsTo(std::string_view path) const;

    // The next `count` posts (to `path` only, when it is not empty) are
    // answered with an error status and change nothing.
    void refuseNextPosts(int count, std::string path = {});

private:
    void InstallGoform(HttpServer& server);
    void InstallSystemPages(HttpServer& server);
    // Records the request; true when the camera takes it.
    bool Take(const std::string& request, const std::string& path);
    bool LoggedIn(const std::string& request) const;

    WebFormCameraConfig config_;
    mutable std::mutex mutex_;
    std::vector<FormRequest> requests_;
    int resets_ = 0;
    int refusals_ = 0;
    std::string refusedPath_;
};

}  // namespace pv::testkit
