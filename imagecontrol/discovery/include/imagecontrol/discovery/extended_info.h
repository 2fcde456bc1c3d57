// The extended information of a web camera (opcode 0xFFFF of port 62976):
// a 530-byte reply that the control keeps whole. Its device type tells the
// camera's family, and it carries the camera's web port and two texts.
//
//    0  18 header, status 0 = valid
//   19   1 second variant value         20   1 device type (3: family 5)
//  149  64 first text                  213  64 second text
//  279   2 web port
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "imagecontrol/discovery/address_text.h"
#include "imagecontrol/discovery/udp_exchange.h"
#include "imagecontrol/discovery/udp_requests.h"

namespace pv::discovery {

using ExtendedInfo = std::array<uint8_t, kExtendedInfoSize>;

uint8_t ExtendedDeviceType(const ExtendedInfo& info);
uint8_t ExtendedSecondVariant(const ExtendedInfo& info);
// Text 0 or 1, cut at its NUL and at 64 characters; empty for another index.
std::string ExtendedText(const ExtendedInfo& info, int32_t index);
uint16_t ExtendedWebPort(const ExtendedInfo& info);
// The camera family the device type selects: 5 for type 3, else 4.
int32_t ExtendedFamily(const ExtendedInfo& info);

struct ExtendedInfoQuery {
    ExchangeTarget target = BroadcastTarget();
    MacAddress mac{};  // MACAddress
    Ipv4 address{};    // the RemoteHost address
    ExchangePlan plan = plans::kExtendedInfo;
};

struct ExtendedInfoAnswer {
    std::optional<ExtendedInfo> info;  // the valid reply, when one came
    // What longErrCode becomes: 12, 13, 14 or 15 when the exchange failed,
    // -1 when it succeeded after skipping a reply with a nonzero status,
    // unchanged (nullopt) otherwise.
    std::optional<int32_t> errorCode;
};

// Sends the request with the next sequence number and waits for the first
// reply with that sequence, the MAC and status 0 (others are skipped).
ExtendedInfoAnswer QueryExtendedInfo(std::atomic<uint16_t>& sequence,
                                     const ExtendedInfoQuery& query);

}  // namespace pv::discovery
