// The administration pages of a kit camera of families 1 and 2 on an
// HttpServer: "/CONFIG.CGI" (the configuration block read and posted whole),
// "/IOCONTROL.CGI?CGIQUaere=" Image, Datetime, Reset and Factory, the output
// triggers of "/IOCONTROL.CGI", and "/DevInfo.CGI". Every page checks the Basic credentials and
// refuses others as these cameras do; what was posted is kept for the test to look at.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "http_server.h"

namespace pv::testkit {

struct WebAdminCameraConfig {
    std::string userName = "admin";
    std::string password = "secret";
    // The device-information body (228 bytes) of "/DevInfo.CGI".
    std::string devInfo = std::string(228, '\0');
    // What a trigger switch is answered with.
    std::string triggerSetReply = "HTTP/1.0 204 No Content\r\n\r\n";
};

class WebAdminCamera {
public:
    static constexpr std::size_t kImageBytes = 8192;

    WebAdminCamera(HttpServer& server, WebAdminCameraConfig config = {});

    // The 8192 bytes the camera serves and that a post replaces.
    std::string block() const;
    void setBlock(std::string bytes);
    // Serve only the first n bytes of the block (announced as n) from now on.
    void cutConfigReplies(std::optional<std::size_t> bytes);
    // Image settings as last posted (the body's seven numbers), the clock text
    // as last posted, and the resets.
    std::string lastImagePost() const;
    std::string lastClockPost() const;
    int resets() const;
    // The two output triggers, as last switched.
    std::array<int, 2> triggers() const;
    void setTriggers(std::array<int, 2> states);
    int factoryResets() const;

private:
    bool Authorized(const std::string& request) const;
    void Install(HttpServer& server);

    WebAdminCameraConfig config_;
    mutable std::mutex mutex_;
    std::string block_;
    std::optional<std::size_t> cut_;
    std::string imagePost_;
    std::string clockPost_;
    int resets_ = 0;
    std::array<int, 2> triggers_{0, 0};
    int factoryResets_ = 0;
};

}  // namespace pv::testkit
