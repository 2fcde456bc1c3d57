// The found-device list: the records the searches found, one per MAC
// address, under one lock. The two search threads append while the host
// reads; a duplicate test and its append are one step under the lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "imagecontrol/discovery/device_record.h"

namespace pv::discovery {

class DeviceList {
public:
    void Clear();
    // Appends the record unless one with the same MAC is listed: the list's
    // size after the append, or 0 when the MAC was listed already.
    std::size_t AppendUnlessListed(const DeviceRecord& record);
    bool Lists(const MacAddress& mac) const;
    std::size_t Count() const;
    // Entry `index`, or nullopt outside the list.
    std::optional<DeviceRecord> At(int32_t index) const;

private:
    mutable std::mutex mutex_;
    std::vector<DeviceRecord> records_;
};

// Which record the Found getters read: -2 none, -1 the current device, n >= 0
// list entry n (none when n lies outside the list).
inline constexpr int32_t kNoSelection = -2;
inline constexpr int32_t kCurrentDeviceSelection = -1;
std::optional<DeviceRecord> SelectRecord(int32_t index, const DeviceList& list,
                                         const DeviceRecord& currentDevice);

// The values of the Found getters for a selected record; with none, the
// empty text and 0.
class FoundView {
public:
    explicit FoundView(std::optional<DeviceRecord> record) : record_(std::move(record)) {}

    bool selected() const { return record_.has_value(); }
    std::string MacAddress() const;
    std::string IpAddress() const;
    std::string SubMask() const;
    std::string DefGateway() const;
    std::string DeviceName() const;
    std::string ServerModel() const;
    std::string Location() const;
    std::string FwVersion() const;
    std::string RomVersion() const;
    std::string HwVersion() const;
    int32_t Prop() const;
    int16_t DevServerStatus() const;
    int32_t WlanChannel() const;

private:
    std::optional<DeviceRecord> record_;
};

// FoundWebPort: a list entry's kept port; the current device's
// RemoteWebPort; 80 with no selection or an index outside the list.
int32_t FoundWebPort(int32_t index, const DeviceList& list, int32_t remoteWebPort);

}  // namespace pv::discovery
