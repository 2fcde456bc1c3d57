// The model family's 128-byte tagged command packets (TCP, both
// directions), the access-point list and the status block they carry, and
// what a status reply changes in the device record.
//
// Request: the ten-letter firm tag at 0 (no terminator), zeros to 16, the
// command code (u32 LE) at 16, the command's data from 20 in one of four
// forms (none, bytes, counted, pair). Reply: the tag, the status (u32 LE) at
// 16, 81 ('Q') meaning done, the data length (u32 LE) at 20 and the data
// from 24.
//
// Every reader here is bounded by the bytes that arrived: a length or an
// item count the camera announces never reaches past them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imagecontrol/discovery/datagram_bytes.h"
#include "imagecontrol/discovery/device_record.h"

namespace pv::discovery {

inline constexpr std::string_view kUlvondTag = "Quilmorant";
inline constexpr std::size_t kUlvondPacketSize = 128;
inline constexpr uint32_t kUlvondDone = 81;  // 'Q'

// Command codes the control itself gives a meaning to.
inline constexpr uint32_t kUlvondStatusCommand = 83;         // 'S'
inline constexpr uint32_t kUlvondAccessPointCommand = 95;    // '_'
inline constexpr uint32_t kUlvondCountedCommand = 16;        // data in the counted form
inline constexpr uint32_t kUlvondCheckIdCommand = 45;        // user id check
inline constexpr uint32_t kUlvondSetIdPasswordCommand = 46;  // user id and password

// Sizes of the request forms.
inline constexpr std::size_t kUlvondBytesLimit = 64;    // bytes form, first pair text
inline constexpr std::size_t kUlvondSecondLimit = 44;   // second pair text, at 84
inline constexpr std::size_t kUlvondCountedBytes = 16;  // counted form's data, at 24
inline constexpr std::size_t kUlvondReplyDataLimit = 104;

// The access-point list reply.
inline constexpr std::size_t kAccessPointReplyLimit = 2000;
inline constexpr std::size_t kAccessPointItemSize = 59;
inline constexpr std::size_t kAccessPointListOffset = 20;
inline constexpr std::size_t kAccessPointLimit = 32;

inline constexpr std::size_t kUlvondStatusSize = 160;

using UlvondPacket = std::array<uint8_t, kUlvondPacketSize>;
using UlvondStatusBlock = std::array<uint8_t, kUlvondStatusSize>;

// ---- Requests.

UlvondPacket UlvondRequest(uint32_t command);
// The bytes form: the first `length` bytes of `data`, at most 64; bytes the
// text does not hold are zero (never read past it).
UlvondPacket UlvondBytesRequest(uint32_t command, std::string_view data, std::size_t length);
// The counted form: `length` as u32 at 20, then up to 16 bytes of `data` at
// 24 (zero where the text is shorter).
UlvondPacket UlvondCountedRequest(uint32_t command, uint32_t length, std::string_view data);
// The pair form: `first` at 20 (at most 64 bytes), `second` at 84 (at most
// 44), no terminators.
UlvondPacket UlvondPairRequest(uint32_t command, std::string_view first, std::string_view second);

// ---- Replies.

bool HasUlvondTag(std::span<const uint8_t> bytes);

struct UlvondReply {
    uint32_t status = 0;
    uint32_t length = 0;  // as announced
    Bytes data;           // from 24: at most the announced length, 104 bytes and what arrived
    bool done() const { return status == kUlvondDone; }
};
// nullopt when the tag is wrong or the status did not arrive.
std::optional<UlvondReply> ReadUlvondReply(std::span<const uint8_t> bytes);

struct AccessPoint {
    uint32_t magic = 0;
    std::string bssid;
    std::string ssid;
    uint8_t channel = 0;
    uint8_t encryptionMode = 0;
    uint8_t signalStrength = 0;
    uint8_t bssMode = 0;
    bool operator==(const AccessPoint&) const = default;
};
// The items of an access-point reply: the count at 16, at most 32 and no
// more than the whole items that arrived; nullopt when the tag is wrong.
std::optional<std::vector<AccessPoint>> ReadAccessPointList(std::span<const uint8_t> bytes);
// One item's 59 bytes (the kit camera and the tests write items too).
std::array<uint8_t, kAccessPointItemSize> AccessPointBytes(const AccessPoint& item);

// ---- The status block.

// The status block from a status reply's data: at most 160 bytes, zero
// beyond what came.
UlvondStatusBlock StatusBlockFrom(std::span<const uint8_t> data);
bool StatusPanTilt(const UlvondStatusBlock& block);   // byte 80 is 1
bool StatusWireless(const UlvondStatusBlock& block);  // byte 81 is 1
// The property flags a status block gives: the web-camera flags by the
// wireless flag (E7C8 or C7C8), with the pan/tilt bit 0x10 added.
uint16_t StatusFlags(const UlvondStatusBlock& block);
// The device record after a status reply: the name (70) and model (38) from
// the block's first 16 bytes, the MAC (6 and 222), the address (12, 30 and
// 170) and the flags (168).
void ApplyStatusToRecord(const UlvondStatusBlock& block, DeviceRecord& record);

}  // namespace pv::discovery
