// A camera's configuration as the control reads and writes it: the image
// settings of the last GetImageConfig, the camera's date text, the socket of
// the image-settings requests (admin_feature.cpp). The configuration block
// joins here.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

#include "imagecontrol/net/socket_client.h"
#include "pv/base/guarded.h"

namespace pv::imagecontrol {

struct CameraConfig {
    // An image-settings worker runs.
    std::atomic<int32_t> ImageConfigBusy{0};
    // Resolution, compression, frame rate, brightness, contrast, hue, light
    // frequency, kept for EndGetImageConfig.
    std::array<std::atomic<int16_t>, 7> ImageConfigResult{};
    base::TextField<260> DateText{""};
    net::SocketClient ConfigSocket;
};

}  // namespace pv::imagecontrol
