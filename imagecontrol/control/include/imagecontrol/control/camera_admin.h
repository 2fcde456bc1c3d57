// What the administration members do, per camera family, apart from the
// dispatch layer: the configuration block moved whole (UDP pages for family
// 0, "/CONFIG.CGI" for 1 and 2, the CGI pages for 4 and 5) and changed by
// index, the image settings, the clock, the user accounts, reset and
// factory reset; and the family probe, the login and the password checks.
//
// Results are the members' own: -1 done, 0 failed, other values as each
// says; nullopt where the family is not served and the member leaves its
// result unset. The objects hold only the records they use, so a worker can
// keep one alive after the control has gone.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "imagecontrol/control/camera_config.h"
#include "imagecontrol/control/connection_settings.h"
#include "imagecontrol/control/found_devices.h"
#include "imagecontrol/discovery/udp_exchange.h"
#include "imagecontrol/http/cgi_session.h"

namespace pv::imagecontrol {

struct AdminRecords {
    std::shared_ptr<ConnectionSettings> connection;
    std::shared_ptr<CameraConfig> config;
    std::shared_ptr<FoundDevices> devices;
    std::shared_ptr<http::CgiSession> cgi;
};

using SevenValues = std::array<int16_t, 7>;

class CameraAdmin {
public:
    explicit CameraAdmin(AdminRecords records) : r_(std::move(records)) {}

    // GetConfig and SetConfig.
    std::optional<int32_t> GetConfig();
    std::optional<int32_t> SetConfig(int32_t mode, int32_t change);

    std::optional<int32_t> SetImageConfig(const SevenValues& values);
    // Reads into `values` (the family's fields only).
    std::optional<int32_t> GetImageConfig(SevenValues& values);
    std::optional<int32_t> GetTime(SevenValues& clock);
    std::optional<int32_t> SetTime(const SevenValues& clock);
    std::optional<int32_t> Reset(bool factory);

    // The users of families 0 to 2, kept in the block's table.
    int16_t GetUserCount();
    int32_t AddLocalUser(const std::string& name, const std::string& password, int16_t privilege);
    int32_t DeleteUser(int16_t index);
    std::optional<discovery::ConfigUser> GetUser(int16_t index);
    // The camera's own account pages of families 4 and 5.
    std::optional<int32_t> AddCameraUser(const std::string& name,
                                         const std::optional<std::string>& password,
                                         int16_t privilege);

    // The probe (-1 found, 0 not), the login check (-1 accepted, 1 refused,
    // 0 no answer) and the password members of port 62976 and family 1.
    int32_t ProbeDevice();
    int32_t LoginCheck();
    int32_t IsNeedPassword();
    std::optional<int32_t> CheckPassword();
    int32_t IsRequireAuthenticationBroadcast();
    int32_t CheckPasswordBroadcast();

    // The model family's "/getInfo.asp" probe (fills CurrentDevice; with
    // setFamily also Protocol) and its web-form login with the session
    // cookie: -1 accepted, 1 refused ("error.asp"), 0 no answer.
    bool ProbeModelFamily(bool setFamily);
    int32_t LoginModelFamily(const std::string& user, const std::string& cookie);

    // Where a request of port 62976 goes.
    discovery::ExchangeTarget UdpTarget() const;

private:
    int32_t family() const { return r_.connection->Protocol.load(); }
    std::optional<int32_t> GetConfigGoform();
    std::optional<int32_t> GetConfigSystemPages();
    int32_t SetConfigGoform();
    bool GetPage(const char* path, int parseFlag);
    bool ReadGoformDeviceInfo();
    std::optional<int32_t> UdpSevenWords(discovery::Opcode opcode,
                                         const discovery::ExchangePlan& plan, SevenValues* read,
                                         const SevenValues* sent);
    int32_t UdpPlain(discovery::Opcode opcode);
    // The challenge of port 62976: the reply's status, nullopt without one.
    std::optional<uint16_t> Challenge(const discovery::ExchangePlan& plan, bool broadcast);
    int32_t PasswordCheck(bool broadcast);
    // The authenticated clock query of families 1 and 2 as a check.
    int32_t ClockQueryCheck();
    bool ProbeDevInfo();
    bool ProbeUdp();
    void LocalTest();
    void RewriteUserTable(const std::vector<discovery::ConfigUser>& users);

    AdminRecords r_;
};

}  // namespace pv::imagecontrol
