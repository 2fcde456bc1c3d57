// The 246-byte identity record of a device found on the LAN: the search
// reply of port 62976 exactly as the camera sends it (the control writes the
// web port it derives into bytes 244-245), or a record the control builds
// itself from a multicast reply (magic 2). The same layout holds the current
// device, the camera the control is attached to.
//
// Offsets (little-endian where not said otherwise):
//     0  2 magic: FD FD from a camera, the value 2 in records built here
//     6  6 MAC address              12  4 IP address (header copy)
//    18  4 hardware version, shown last byte first; in built records the
//          web port as a 32-bit number
//    22  4 ROM version              26  4 firmware version
//    30  4 IP address (second copy, built records)
//    38 32 server model text        70 32 device name text
//   102 64 location text           166  2 device-server status (built
//                                          records: the local address index)
//   168  2 property flags          170  4 IP address
//   174  4 subnet mask             178  4 default gateway
//   184  2 wireless channel        222  6 MAC address (second copy)
//   228  2 web port as the camera sends it
//   244  2 web port as the control keeps it
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "imagecontrol/discovery/address_text.h"

namespace pv::discovery {

inline constexpr std::size_t kDeviceRecordSize = 246;
using DeviceRecord = std::array<uint8_t, kDeviceRecordSize>;

// Property flags.
inline constexpr uint16_t kWebCameraBits = 0x0700;
inline constexpr uint16_t kFamilyOneBit = 0x0800;
// Flags of the records built from multicast replies.
inline constexpr uint16_t kBuiltFlagsC7C8 = 0xC7C8;
inline constexpr uint16_t kBuiltFlagsE7C8 = 0xE7C8;
inline constexpr uint16_t kBuiltRecordMagic = 2;
inline constexpr uint16_t kDefaultWebPort = 80;
inline constexpr const char* kUnknownText = "N/A";

// A record from the bytes of a datagram: the first 246 bytes, zero beyond a
// shorter one.
DeviceRecord RecordFromBytes(std::span<const uint8_t> bytes);

// True when the record came from a camera's own reply (magic FD FD).
bool IsCameraRecord(const DeviceRecord& record);

MacAddress RecordMac(const DeviceRecord& record);
Ipv4 RecordHeaderAddress(const DeviceRecord& record);
Ipv4 RecordAddress(const DeviceRecord& record);
Ipv4 RecordMask(const DeviceRecord& record);
Ipv4 RecordGateway(const DeviceRecord& record);
uint16_t RecordFlags(const DeviceRecord& record);
uint16_t RecordDevServerStatus(const DeviceRecord& record);
uint16_t RecordWlanChannel(const DeviceRecord& record);
uint16_t RecordKeptWebPort(const DeviceRecord& record);
// The address at 170 (the one FoundIPAddress reads).
void SetRecordAddress(DeviceRecord& record, const Ipv4& address);
void SetRecordKeptWebPort(DeviceRecord& record, uint16_t port);

// Texts, each cut at its NUL and at the end of its field.
std::string RecordServerModel(const DeviceRecord& record);
std::string RecordDeviceName(const DeviceRecord& record);
std::string RecordLocation(const DeviceRecord& record);
// "%d.%.02d%c" of bytes 3, 2 and 1 of the field ("1.05a"; a zero letter
// ends the text: "1.05").
std::string RecordFirmwareVersion(const DeviceRecord& record);
std::string RecordRomVersion(const DeviceRecord& record);
// The four bytes at 18 as characters, byte 3 first, up to a zero byte.
std::string RecordHardwareVersion(const DeviceRecord& record);

bool IsWebCamera(uint16_t flags);

// The web port a search keeps for a camera's reply: the camera's own port at
// 228 when the flags mark a web camera, else 80.
uint16_t DerivedWebPort(const DeviceRecord& record);

// The web port a record holds, read where its kind keeps it: the 32-bit value
// at 18 in a record built from a multicast reply, the kept port at 244 in a
// camera's own record (whose bytes 18-21 are its hardware version).
int32_t RecordWebPort(const DeviceRecord& record);

}  // namespace pv::discovery
