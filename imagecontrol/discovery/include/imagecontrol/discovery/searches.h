// The two LAN searches that fill the found-device list:
//
// - the broadcast search of port 62976 (opcode 0x0001 to 255.255.255.255),
//   run on the control's search socket, which StopSearch closes;
// - the multicast search, one request per local address (at most ten), each
//   with its own local tag, listening 5 s past the last datagram.
//
// Both append under the list's lock, one record per MAC, and report each
// append through `deviceFound` (when set) with the list's size. Both end early
// when the stop token is signalled.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>

#include "imagecontrol/discovery/device_list.h"
#include "imagecontrol/discovery/local_adapters.h"
#include "imagecontrol/discovery/local_tag_table.h"
#include "imagecontrol/discovery/multicast_channel.h"
#include "imagecontrol/discovery/udp_exchange.h"
#include "pv/net/socket_client.h"

namespace pv::discovery {

using DeviceFound = std::function<void(std::size_t listSize)>;

struct BroadcastSearch {
    net::SocketClient& socket;         // the control's search socket
    std::atomic<int32_t>& searchStop;  // set to 1 at the start; 0 ends the search
    std::atomic<uint16_t>& sequence;
    DeviceList& devices;
    std::string searchAddress;  // empty: collect every camera
    DeviceFound deviceFound;
    ExchangeTarget target = BroadcastTarget();
    std::chrono::milliseconds wait{6000};
};

// Collects the cameras' replies. Without a search address: rounds of one
// request each, as long as the last round found something; -1. With one: up
// to five requests until a camera with that address answers, which is not
// listed; -1 when it answered, else 0. A stop, or a socket that cannot be
// opened, ends it with 0.
int32_t RunBroadcastSearch(const BroadcastSearch& search, std::stop_token stop = {});

struct MulticastSearch {
    DeviceList& devices;
    LocalTagTable& tags;
    LocalAddressReader adapters;
    DeviceFound deviceFound;
    MulticastEndpoint endpoint;
    std::chrono::milliseconds wait{5000};
};

// One request per local address k (tag stored in entry k, LUUIDNum set to
// k); a reply of type 7 that echoes the tag becomes a record (byte 166 = k)
// unless its MAC is listed. Always 0.
int32_t RunMulticastSearch(const MulticastSearch& search, std::stop_token stop = {});

}  // namespace pv::discovery
