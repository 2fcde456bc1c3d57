// The connection and request settings of one image control: which camera
// (host, ports, family, target MAC), how to reach it (proxy, time-outs), the
// account, and the stream values of the families. The host changes them
// through the properties on the window thread (connection_feature.cpp);
// workers never see this record, only copies of it (Http(), Stream(),
// Pacing()).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "imagecontrol/control/control_settings.h"
#include "imagecontrol/fetch/camera_family.h"
#include "imagecontrol/fetch/fetch_context.h"
#include "imagecontrol/http/http_request.h"
#include "pv/base/guarded.h"

namespace pv::imagecontrol {

// Family 4's video path until the host names another.
inline constexpr std::string_view kDefaultVideoPath = "/goform/video2";

using base::Guarded;
using base::TextField;

struct ConnectionSettings {
    explicit ConnectionSettings(const ControlSettings& settings)
        : UserName(settings.defaultUserName), Password(settings.defaultPassword) {}

    TextField<260> RemoteHost{"192.168.0.20"};
    std::atomic<int32_t> RemotePort{8481};
    std::atomic<int32_t> Protocol{kFamilyHttpJpeg};
    std::atomic<int32_t> EnableProxy{0};
    std::atomic<int32_t> BypassProxyServer{1};
    std::atomic<int32_t> LocalCamera{1};
    TextField<260> ProxyServerAddress{"192.168.0.20"};
    std::atomic<int32_t> ProxyPort{8080};
    std::atomic<int32_t> TimeOut{3};      // seconds, receive
    std::atomic<int32_t> ConnTimeOut{3};  // seconds, connect
    TextField<260> UserName;
    TextField<260> Password;
    std::atomic<int32_t> RemoteWebPort{80};
    // The ProbeDevice argument newVal.
    std::atomic<int32_t> SkipAuthQuery{1};
    // RemoteHost's four parts when it is a dotted address.
    Guarded<std::array<uint8_t, 4>> CameraAddress;
    // The target camera's MAC: the text last given and its six bytes.
    TextField<260> MACAddressText{""};
    Guarded<std::array<uint8_t, 6>> CameraMac;
    // Stream values: family 4's video path and reconnect pause, family 50's
    // camera number, and the least time between pictures handed over.
    TextField<64> VideoPath{kDefaultVideoPath};
    std::atomic<int32_t> ReconnectDelay{4000};  // milliseconds
    std::atomic<int32_t> ConnectCameraNoForServer{1};
    std::atomic<int32_t> DisplayDelay{65};  // milliseconds
    // The last error of the request helpers; shared with the CGI session.
    std::shared_ptr<std::atomic<int32_t>> longErrCode = std::make_shared<std::atomic<int32_t>>(0);

    // Copies as the request layers take them.
    http::HttpSettings Http() const;
    fetch::StreamRequest Stream() const;
    fetch::StreamPacing Pacing() const;
};

}  // namespace pv::imagecontrol
