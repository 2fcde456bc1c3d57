// The LAN search of one image control and what it found: the records the
// searches share with their threads (the found-device list, the local tag
// table, the UDP request counter, the search socket and flags), the record
// the Found getters select, the current device, the last extended and
// wireless information. Owned by the search features (search_feature.cpp,
// found_device_feature.cpp, multicast_feature.cpp); the UDP request counter
// serves every exchange of port 62976.
#pragma once

#include <atomic>
#include <cstdint>

#include "imagecontrol/discovery/device_record.h"
#include "imagecontrol/discovery/extended_info.h"
#include "imagecontrol/discovery/lan_search.h"
#include "imagecontrol/discovery/multicast_packets.h"
#include "pv/base/guarded.h"

namespace pv::imagecontrol {

struct FoundDevices {
    // The list, the local tags, UdpSequence, SearchSocket, SearchStop and
    // SyncSearch: shared with the search threads.
    discovery::SearchRecords search;
    // The record that the Found getters read: -2 none, -1 the current device.
    std::atomic<int32_t> FoundIndex{discovery::kNoSelection};
    // The camera the control is attached to (the probe and the status
    // command fill it).
    base::Guarded<discovery::DeviceRecord> CurrentDevice;
    // The last valid extended-information reply.
    base::Guarded<discovery::ExtendedInfo> ExtendedInfo;
    // The last wireless information by multicast.
    base::Guarded<discovery::WirelessInfo> Wireless;
};

}  // namespace pv::imagecontrol
