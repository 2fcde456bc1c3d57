/*
 * Keeps the found devices, told apart by MAC address, and presents their fields to callers. The
 * list's methods hold its mutex while they touch the records, and At hands out a copy, which stays
 * valid after the list is cleared. One special index selects the current device, which lies
 * outside the list. FoundView gives empty texts and zeros when it has no record.
 */
#include "imagecontrol/discovery/device_list.h"

#include <algorithm>

namespace pv::discovery {

void DeviceList::Clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
}

// Returns the new count, or 0 for a MAC already listed, whose first record stays unchanged. The
// third device gives 3 and is read with At(2). Search and insertion share one lock, so two threads
// cannot both add the same MAC.
std::size_t DeviceList::AppendUnlessListed(const DeviceRecord& record) {
    const MacAddress mac = RecordMac(record);
    std::lock_guard lock(mutex_);
    const bool listed = std::any_of(records_.begin(), records_.end(),
                                    [&](const DeviceRecord& r) { return RecordMac(r) == mac; });
    if (listed) {
        return 0;
    }
    records_.push_back(record);
    return records_.size();
}

// The answer may be outdated once the lock is released, so calling this before an append cannot
// replace the check inside AppendUnlessListed.
bool DeviceList::Lists(const MacAddress& mac) const {
    std::lock_guard lock(mutex_);
    return std::any_of(records_.begin(), records_.end(),
                       [&](const DeviceRecord& r) { return RecordMac(r) == mac; });
}

std::size_t DeviceList::Count() const {
    std::lock_guard lock(mutex_);
    return records_.size();
}

// Tests the range under its own lock, so an index taken from an earlier Count gives nullopt if the
// list has shrunk since.
std::optional<DeviceRecord> DeviceList::At(int32_t index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || static_cast<std::size_t>(index) >= records_.size()) {
        return std::nullopt;
    }
    return records_[static_cast<std::size_t>(index)];
}

// The special index is tested before the list is asked. The list's mutex does not cover
// currentDevice.
std::optional<DeviceRecord> SelectRecord(int32_t index, const DeviceList& list,
                                         const DeviceRecord& currentDevice) {
    if (index == kCurrentDeviceSelection) {
        return currentDevice;
    }
    return list.At(index);
}

std::string FoundView::MacAddress() const {
    return record_ ? FormatMac(RecordMac(*record_)) : std::string();
}
std::string FoundView::IpAddress() const {
    return record_ ? FormatIPv4(RecordAddress(*record_)) : std::string();
}
std::string FoundView::SubMask() const {
    return record_ ? FormatIPv4(RecordMask(*record_)) : std::string();
}
std::string FoundView::DefGateway() const {
    return record_ ? FormatIPv4(RecordGateway(*record_)) : std::string();
}
std::string FoundView::DeviceName() const {
    return record_ ? RecordDeviceName(*record_) : std::string();
}
std::string FoundView::ServerModel() const {
    return record_ ? RecordServerModel(*record_) : std::string();
}
std::string FoundView::Location() const {
    return record_ ? RecordLocation(*record_) : std::string();
}
std::string FoundView::FwVersion() const {
    return record_ ? RecordFirmwareVersion(*record_) : std::string();
}
std::string FoundView::RomVersion() const {
    return record_ ? RecordRomVersion(*record_) : std::string();
}
std::string FoundView::HwVersion() const {
    return record_ ? RecordHardwareVersion(*record_) : std::string();
}
int32_t FoundView::Prop() const {
    return record_ ? RecordFlags(*record_) : 0;
}
int16_t FoundView::DevServerStatus() const {
    // The cast keeps the 16 bits but reads them as signed, so 0xFFFF becomes -1, whereas Prop
    // would give 65535 for the same bits.
    return record_ ? static_cast<int16_t>(RecordDevServerStatus(*record_)) : int16_t{0};
}
int32_t FoundView::WlanChannel() const {
    return record_ ? RecordWlanChannel(*record_) : 0;
}

// The current device uses the port passed in, a listed one the port kept in its record, and an
// index outside the list the default.
int32_t FoundWebPort(int32_t index, const DeviceList& list, int32_t remoteWebPort) {
    if (index == kCurrentDeviceSelection) {
        return remoteWebPort;
    }
    const std::optional<DeviceRecord> record = list.At(index);
    return record ? RecordKeptWebPort(*record) : kDefaultWebPort;
}

}  // namespace pv::discovery
