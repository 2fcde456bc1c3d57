// FoundProtocol: the camera family of the selected record, from its
// property flags, asking the camera where the flags mark a web camera.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "imagecontrol/discovery/device_list.h"
#include "imagecontrol/discovery/device_record.h"

namespace pv::discovery {

// What the decision asks of the control.
struct FamilyQueries {
    // DevExtInfBroadcast for a listed camera (the control first makes the MAC
    // its target): the family the reply selects (4 or 5), or nullopt.
    std::function<std::optional<int32_t>(const MacAddress& mac)> extendedInfo;
    // For the current device: true when the camera serves the web page.
    std::function<bool(const char* path)> pageAnswers;
    // Stores RemoteWebPort.
    std::function<void(int32_t port)> setRemoteWebPort;
};

// -2 or an index outside the list: 0. Without the web-camera bits: 1 when
// bit 0x800 is set, else 0. A web camera of the model family (model "N/A"):
// 3. Another current device: 4 when it serves "/goform/serial", 5 when it
// serves "/goform/serial.cgi", else 3. Another listed web camera: the family
// its extended information selects; when it gives none, RemoteWebPort takes
// the record's web port (where its kind keeps it; not one outside 1 to
// 65535) and the family is 3.
int32_t FoundProtocolOf(int32_t index, const DeviceList& list, const DeviceRecord& currentDevice,
                        const FamilyQueries& queries);

}  // namespace pv::discovery
