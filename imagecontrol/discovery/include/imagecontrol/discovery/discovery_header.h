// The 18-byte header that begins every datagram of UDP port 62976, in both
// directions:
//
//   0  2  magic FD FD
//   2  2  sequence, network byte order
//   4  2  opcode, high byte first
//   6  6  MAC address of the target (all FF in the search and the probe)
//  12  4  IPv4 address, first octet first
//  16  2  status, a little-endian word (requests: 0, 0x7777 or per opcode)
//
// followed by the opcode's payload.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "imagecontrol/discovery/address_text.h"
#include "imagecontrol/discovery/datagram_bytes.h"

namespace pv::discovery {

inline constexpr uint16_t kDiscoveryPort = 62976;
inline constexpr std::size_t kHeaderSize = 18;
inline constexpr uint8_t kMagicByte = 0xFD;

enum class Opcode : uint16_t {
    Search = 0x0001,  // also the probe
    SetAddress = 0x0003,
    Reset = 0x0004,
    FactoryReset = 0x0005,
    DownloadMode = 0x0006,
    ReadPage = 0x000B,
    WritePage = 0x000C,
    Challenge = 0x0012,
    PasswordCheck = 0x0013,
    SetClock = 0x001E,
    ReadClock = 0x001F,
    SetImageSettings = 0x0020,
    ReadImageSettings = 0x0021,
    ExtendedInfo = 0xFFFF,
};

// Status words.
inline constexpr uint16_t kStatusDone = 0;           // done, accepted, no password
inline constexpr uint16_t kStatusRecordFollows = 2;  // search and probe replies
inline constexpr uint16_t kStatusChallengeOrRefused = 0x0100;
inline constexpr uint16_t kStatusUnicast = 0x7777;  // the probe's and the unicast forms'

inline constexpr MacAddress kEveryMac = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct DiscoveryHeader {
    uint16_t sequence = 0;
    Opcode opcode = Opcode::Search;
    MacAddress mac{};
    Ipv4 address{};
    uint16_t status = 0;
};

// A datagram of `size` bytes (at least the header) that begins with the
// header; the payload is zero.
Bytes EncodeHeader(const DiscoveryHeader& header, std::size_t size = kHeaderSize);

// The header of a datagram; nullopt when it is shorter than the header. The
// magic is not tested: the pairing rules decide by sequence, MAC and status.
std::optional<DiscoveryHeader> DecodeHeader(std::span<const uint8_t> datagram);

// The control's one request counter: adds 1 (wrapping after 65535 to 0) and
// returns the new value. Safe from any number of threads at once.
inline uint16_t NextSequence(std::atomic<uint16_t>& counter) {
    return static_cast<uint16_t>(counter.fetch_add(1, std::memory_order_relaxed) + 1);
}

}  // namespace pv::discovery
