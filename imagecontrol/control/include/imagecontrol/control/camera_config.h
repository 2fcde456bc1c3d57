// A camera's configuration as the control reads and writes it: the
// configuration block and its three selectors, the working user list, the
// last challenge table of port 62976, the image settings of the last
// threaded GetImageConfig, the camera's date text, the socket of the
// image-settings requests. Owned by the administration feature
// (admin_feature.cpp, camera_admin.cpp, family_probe.cpp).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

#include "imagecontrol/discovery/config_block.h"
#include "imagecontrol/discovery/credential_scramble.h"
#include "pv/base/guarded.h"
#include "pv/net/socket_client.h"

namespace pv::imagecontrol {

struct CameraConfig {
    // An image-settings worker runs.
    std::atomic<int32_t> ImageConfigBusy{0};
    // Resolution, compression, frame rate, brightness, contrast, hue, light
    // frequency, kept for EndGetImageConfig.
    std::array<std::atomic<int16_t>, 7> ImageConfigResult{};
    base::TextField<260> DateText{""};
    net::SocketClient ConfigSocket;
    // The block as last read (or changed by the host) and its selectors.
    base::Guarded<discovery::ConfigBlock> Block;
    base::Guarded<discovery::ConfigSelectors> Selectors;
    // The user entries the user members edit.
    base::Guarded<std::vector<discovery::ConfigUser>> UserList;
    // The last challenge table with status 0x0100: a secret, never logged.
    base::Guarded<discovery::ChallengeTable> AuthTable;
};

}  // namespace pv::imagecontrol
