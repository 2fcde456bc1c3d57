/*
 * Gives typed access to a raw discovery record, a fixed-size byte array whose fields lie at fixed
 * offsets. RecordFromBytes makes the record from a datagram, the readers decode a field on each
 * call, and the two setters write back into the same bytes. Numbers are little-endian, and
 * addresses stay in wire order.
 */
#include "imagecontrol/discovery/device_record.h"

#include <algorithm>

#include "imagecontrol/discovery/datagram_bytes.h"

namespace pv::discovery {

namespace {

// Offsets count from the start of the record, header included. RecordWebPort reads the same four
// bytes as a number when the record is not a camera record.
constexpr std::size_t kHardwareVersion = 18;
constexpr std::size_t kRomVersion = 22;
constexpr std::size_t kFirmwareVersion = 26;
// The three text fields adjoin: 38 + 32 = 70, 70 + 32 = 102 and 102 + 64 = 166, so a width changed
// in a reader would run into the next field.
constexpr std::size_t kServerModel = 38;
constexpr std::size_t kDeviceName = 70;
constexpr std::size_t kLocation = 102;
constexpr std::size_t kDevServerStatus = 166;
constexpr std::size_t kFlags = 168;
constexpr std::size_t kAddress = 170;
constexpr std::size_t kMask = 174;
constexpr std::size_t kGateway = 178;
constexpr std::size_t kWlanChannel = 184;
constexpr std::size_t kCameraWebPort = 228;
// Written by SetRecordKeptWebPort, apart from the port at 228, which stays as it was received.
constexpr std::size_t kKeptWebPort = 244;

base::ByteView View(const DeviceRecord& record) {
    return base::ByteView(record);
}

// The parts are stored last to first: major at offset + 3, minor at + 2 and an optional letter at
// + 1. Bytes 1, 5 and 'b' there give "1.05b"; the zero is added only for a minor below 10.
std::string VersionText(const DeviceRecord& record, std::size_t offset) {
    const base::ByteView view = View(record);
    const unsigned minor = view.U8(offset + 2);
    std::string text =
        std::to_string(view.U8(offset + 3)) + "." + (minor < 10 ? "0" : "") + std::to_string(minor);
    if (const char letter = static_cast<char>(view.U8(offset + 1)); letter != 0) {
        text += letter;
    }
    return text;
}

}  // namespace

// Short input leaves zeros, which read as empty texts and zero numbers; longer input is cut.
DeviceRecord RecordFromBytes(std::span<const uint8_t> bytes) {
    DeviceRecord record{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), record.size()), record.begin());
    return record;
}

bool IsCameraRecord(const DeviceRecord& record) {
    return record[0] == 0xFD && record[1] == 0xFD;
}

MacAddress RecordMac(const DeviceRecord& record) {
    return View(record).Array<6>(6);
}
// This is the address in the header at byte 12. SetRecordAddress changes the one at 170 and leaves
// this as it is.
Ipv4 RecordHeaderAddress(const DeviceRecord& record) {
    return View(record).Array<4>(12);
}
Ipv4 RecordAddress(const DeviceRecord& record) {
    return View(record).Array<4>(kAddress);
}
Ipv4 RecordMask(const DeviceRecord& record) {
    return View(record).Array<4>(kMask);
}
Ipv4 RecordGateway(const DeviceRecord& record) {
    return View(record).Array<4>(kGateway);
}
uint16_t RecordFlags(const DeviceRecord& record) {
    return View(record).U16Le(kFlags);
}
uint16_t RecordDevServerStatus(const DeviceRecord& record) {
    return View(record).U16Le(kDevServerStatus);
}
uint16_t RecordWlanChannel(const DeviceRecord& record) {
    return View(record).U16Le(kWlanChannel);
}
uint16_t RecordKeptWebPort(const DeviceRecord& record) {
    return View(record).U16Le(kKeptWebPort);
}
void SetRecordAddress(DeviceRecord& record, const Ipv4& address) {
    base::PutBytes(record, kAddress, address);
}
void SetRecordKeptWebPort(DeviceRecord& record, uint16_t port) {
    base::PutU16Le(record, kKeptWebPort, port);
}

std::string RecordServerModel(const DeviceRecord& record) {
    return View(record).Text(kServerModel, 32);
}
std::string RecordDeviceName(const DeviceRecord& record) {
    return View(record).Text(kDeviceName, 32);
}
std::string RecordLocation(const DeviceRecord& record) {
    return View(record).Text(kLocation, 64);
}
std::string RecordFirmwareVersion(const DeviceRecord& record) {
    return VersionText(record, kFirmwareVersion);
}
std::string RecordRomVersion(const DeviceRecord& record) {
    return VersionText(record, kRomVersion);
}

// The characters are stored in reverse. Bytes 18 to 21 holding 0, '1', 'B', 'A' give "AB1", and a
// zero in byte 21 gives an empty text.
std::string RecordHardwareVersion(const DeviceRecord& record) {
    std::string text;
    for (int i = 3; i >= 0; --i) {
        const char c = static_cast<char>(record[kHardwareVersion + static_cast<std::size_t>(i)]);
        if (c == 0) {
            break;
        }
        text += c;
    }
    return text;
}

// All the bits of the mask must be set; a part of them is not enough.
bool IsWebCamera(uint16_t flags) {
    return (flags & kWebCameraBits) == kWebCameraBits;
}

// Bytes 228 and 229 are taken as a port only when the flags mark a web camera.
uint16_t DerivedWebPort(const DeviceRecord& record) {
    return IsWebCamera(RecordFlags(record)) ? View(record).U16Le(kCameraWebPort) : kDefaultWebPort;
}

// Outside camera records the port is a signed 32-bit number, so it can be negative or above 65535
// and needs a range check before use.
int32_t RecordWebPort(const DeviceRecord& record) {
    if (IsCameraRecord(record)) {
        return RecordKeptWebPort(record);
    }
    return View(record).I32Le(kHardwareVersion);
}

}  // namespace pv::discovery
