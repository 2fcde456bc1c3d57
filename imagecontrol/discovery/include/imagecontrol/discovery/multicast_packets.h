// The packets of the multicast group 224.0.0.1 port 13579: search (1 -> 7),
// password check (3 -> 4), set address (5 -> 6) and wireless information
// (8 -> 9). Every request carries a local tag - the MAC and IPv4 address of
// the local adapter address it is sent for - and a reply counts only when it
// echoes that tag. Numbers are little-endian, addresses first octet first.
//
// The readers take what arrived: a length field is clamped to the bytes that
// came, a text to its field and to the datagram, and fields beyond a short
// reply read as zero.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "imagecontrol/discovery/address_text.h"
#include "imagecontrol/discovery/datagram_bytes.h"
#include "imagecontrol/discovery/device_record.h"

namespace pv::discovery {

inline constexpr Ipv4 kMulticastGroup = {224, 0, 0, 1};
inline constexpr uint16_t kMulticastPort = 13579;
inline constexpr std::size_t kMulticastDatagramMax = 3200;

inline constexpr std::size_t kLocalTagSize = 10;
using LocalTag = std::array<uint8_t, kLocalTagSize>;

LocalTag MakeLocalTag(const MacAddress& mac, const Ipv4& address);
Ipv4 LocalTagAddress(const LocalTag& tag);

enum class MulticastType : uint8_t {
    Search = 1,
    PasswordCheck = 3,
    PasswordReply = 4,
    SetAddress = 5,
    SetAddressReply = 6,
    SearchReply = 7,
    Wireless = 8,
    WirelessReply = 9,
};

// The camera a multicast request is aimed at.
struct MulticastTarget {
    MacAddress mac{};
    Ipv4 address{};
};

Bytes MulticastSearchRequest(const LocalTag& tag);
// Credential text: user name, the bytes 55 AA, password; no terminator.
Bytes MulticastPasswordRequest(const LocalTag& tag, const MulticastTarget& target,
                               std::string_view userName, std::string_view password);
// Mask and gateway as dotted texts in 16-byte fields; the address text after
// its length.
Bytes MulticastSetAddressRequest(const LocalTag& tag, const MulticastTarget& target, int32_t mode,
                                 std::string_view mask, std::string_view gateway,
                                 std::string_view address);
Bytes MulticastWirelessRequest(const LocalTag& tag, const MulticastTarget& target);

// True when the datagram is a reply of `type` that echoes `tag`.
bool IsReplyFor(std::span<const uint8_t> datagram, MulticastType type, const LocalTag& tag);

// A camera's answer to the search (type 7).
struct MulticastFind {
    MacAddress mac{};
    Ipv4 address{};
    uint16_t webPort = 0;
    uint8_t flagByte = 0;  // 1 gives the record flags 0xC7C8, else 0xE7C8
    std::string name;      // what arrived of the announced length
    std::string mask;      // dotted texts
    std::string gateway;
};
MulticastFind ReadSearchReply(std::span<const uint8_t> datagram);

// 1 at byte 28 of a type 4 reply: the login was accepted.
bool PasswordAccepted(std::span<const uint8_t> datagram);

// The wireless information of a type 9 reply.
struct WirelessInfo {
    Ipv4 address{};
    uint8_t status = 0;
    std::string ssid;
    uint8_t connectStatus = 0;
    uint8_t countryCode = 0;
    uint8_t signalStrength = 0;
    uint8_t channel = 0;
    uint8_t security = 0;
    int32_t receivePackets = 0;
    int32_t transmitPackets = 0;
};
WirelessInfo ReadWirelessReply(std::span<const uint8_t> datagram);

// The device record the control keeps for a multicast find: magic 2, the
// camera's MAC and address, the web port at 18 and 244, model "N/A", the
// name ("N/A" when none came; cut to the 32-byte field with its
// terminator), the local address index at 166, the flags, mask and gateway.
DeviceRecord RecordFromMulticastFind(const MulticastFind& find, uint16_t localIndex);

}  // namespace pv::discovery
