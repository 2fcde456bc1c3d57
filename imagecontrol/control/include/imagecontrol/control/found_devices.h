// The LAN search of one image control: the devices found, the search's flags
// and its socket (search_feature.cpp). Both search threads append to the
// found-device list under its own lock.
#pragma once

#include <atomic>
#include <cstdint>

#include "imagecontrol/net/socket_client.h"
#include "pv/base/guarded.h"

namespace pv::imagecontrol {

struct FoundDevices {
    base::TextField<260> SearchAddress{""};
    std::atomic<int32_t> SearchStop{0};
    std::atomic<int32_t> BroadcastDone{0}, MulticastDone{0};
    std::atomic<int32_t> SyncSearch{1};
    // The record that the Found getters read.
    std::atomic<int32_t> FoundIndex{-2};
    std::atomic<uint16_t> UdpSequence{0};
    std::atomic<int32_t> LUUIDNum{0};
    // The broadcast search's socket; StopSearch closes it.
    net::SocketClient SearchSocket;
};

}  // namespace pv::imagecontrol
