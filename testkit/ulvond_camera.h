// A loopback camera of the Ulvond model family: its web pages on an
// HttpServer (the cookie login form "/goform/formLogin", the logout of a
// logged-in cookie, "/getPort.asp", the video settings page with the camera
// name, audio on) and its server port of 128-byte tagged packets on a
// listener of its own. The packet layouts are written here by hand, as the
// camera's firmware writes them, not with the control's code.
//
// Tagged commands: 83 status (the block given), 95 the access-point list
// (the items given, announcing their number or another), 45 the user id
// check, 46 the user id and password, any other command the value text given
// for it. Faults on demand: a wrong tag, a status other than 'Q', a value
// reply announcing more data than it carries, and the next commands refused
// (status 0).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "http_server.h"
#include "loopback_listener.h"

namespace pv::testkit {

struct UlvondAccessPointItem {
    uint32_t magic = 0;
    std::string bssid;  // at most 17 characters
    std::string ssid;   // at most 32 characters
    uint8_t channel = 0, encryptionMode = 0, signalStrength = 0, bssMode = 0;
};

struct UlvondCameraConfig {
    // The f_LOGIN value (the viewer control's encoded account) the login
    // page accepts; any other gets the "error.asp" redirect.
    std::string login = "encoded-account";
    // The port page's body, or nullopt for a 404 page.
    std::optional<std::string> portPage =
        "MD-CONTROL-PORT=6000@MD-STREAM-PORT=6001@PLX-SERVER-PORT=6100@";
    std::string location = "Front door";
    // The user id command 45 accepts.
    std::string userId = "admin";
    // Tagged replies.
    std::array<uint8_t, 160> status{};
    std::map<uint32_t, std::string> values;
    std::vector<UlvondAccessPointItem> accessPoints;
    std::optional<uint32_t> announcedAccessPoints;  // else the number of items
    std::string tag = "Quilmorant";
    uint32_t replyStatus = 81;
    std::optional<uint32_t> announcedValueLength;  // else the value's length
};

// A tagged command as the camera received it: the command code and its value
// text (the account command: "id/password").
struct UlvondCommand {
    uint32_t command;
    std::string text;
    bool operator==(const UlvondCommand&) const = default;
};
std::ostream& operator<<(std::ostream& out, const UlvondCommand& c);

class UlvondCamera {
public:
    UlvondCamera(HttpServer& web, UlvondCameraConfig config = {});
    ~UlvondCamera();
    UlvondCamera(const UlvondCamera&) = delete;
    UlvondCamera& operator=(const UlvondCamera&) = delete;

    static constexpr const char* kHost = "127.0.0.1";
    // The port of the tagged packets.
    uint16_t packetPort() const { return listener_.port(); }

    // Cookies logged in and not yet logged out.
    std::set<std::string> sessions() const;
    // Every tagged request received (128 bytes each, as they came).
    std::vector<std::string> packets() const;
    // The commands of the packets received, from packet `from` on.
    std::vector<UlvondCommand> commands(std::size_t from = 0) const;
    // The next `count` commands (only those of code `command`, when given)
    // are answered with status 0, a refusal.
    void refuseNextCommands(int count, std::optional<uint32_t> command = std::nullopt);
    void stop();

private:
    void InstallPages(HttpServer& web);
    void acceptLoop();
    void serve(int fd);
    std::string reply(const std::string& request, bool refused) const;

    UlvondCameraConfig config_;
    HttpServer& web_;
    LoopbackListener listener_;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::set<std::string> sessions_;
    std::vector<std::string> packets_;
    int refusals_ = 0;
    std::optional<uint32_t> refusedCommand_;
    std::thread acceptor_;
};

}  // namespace pv::testkit
