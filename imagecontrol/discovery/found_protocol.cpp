/*
 * Picks the protocol family of the selected device, from its record's flags where they suffice and
 * otherwise by asking through callbacks. The current device is probed by web page, a listed one by
 * its extended information. A callback that is not set is skipped.
 */
#include "imagecontrol/discovery/found_protocol.h"

#include "imagecontrol/net/port_number.h"

namespace pv::discovery {

namespace {

constexpr int32_t kFamilyProprietary = 0;
constexpr int32_t kFamilyHttpJpeg = 1;
constexpr int32_t kFamilyUlvond = 3;
constexpr int32_t kFamilyGoform = 4;
constexpr int32_t kFamilySystemPages = 5;

int32_t FamilyOfPlainFlags(uint16_t flags) {
    return (flags & kFamilyOneBit) != 0 ? kFamilyHttpJpeg : kFamilyProprietary;
}

bool IsModelFamily(const DeviceRecord& record) {
    return RecordServerModel(record) == kUnknownText;
}

}  // namespace

int32_t FoundProtocolOf(int32_t index, const DeviceList& list, const DeviceRecord& currentDevice,
                        const FamilyQueries& queries) {
    const std::optional<DeviceRecord> selected = SelectRecord(index, list, currentDevice);
    if (!selected) {
        return kFamilyProprietary;
    }
    const DeviceRecord& record = *selected;
    const uint16_t flags = RecordFlags(record);
    // Devices without the web camera bits are settled by one flag, with no query sent.
    if (!IsWebCamera(flags)) {
        return FamilyOfPlainFlags(flags);
    }
    if (index == kCurrentDeviceSelection) {
        if (IsModelFamily(record)) {
            return kFamilyUlvond;
        }
        // The order decides: a device that answers both pages counts as family 4, and the second
        // is asked only when the first gave nothing.
        if (queries.pageAnswers && queries.pageAnswers("/goform/serial")) {
            return kFamilyGoform;
        }
        if (queries.pageAnswers && queries.pageAnswers("/goform/serial.cgi")) {
            return kFamilySystemPages;
        }
        return kFamilyUlvond;
    }
    // An empty answer is no error; control goes on to the port step and family 3.
    if (!IsModelFamily(record) && queries.extendedInfo) {
        if (const std::optional<int32_t> family = queries.extendedInfo(RecordMac(record))) {
            return *family;
        }
    }
    // A web port outside 1 to 65535 read from the datagram is not taken.
    if (const int32_t port = RecordWebPort(record);
        queries.setRemoteWebPort && net::IsPortNumber(port)) {
        // Reached only for a listed web camera whose family was not answered, so this call can
        // change the host's port as a side effect of asking for the protocol.
        queries.setRemoteWebPort(port);
    }
    return kFamilyUlvond;
}

}  // namespace pv::discovery
