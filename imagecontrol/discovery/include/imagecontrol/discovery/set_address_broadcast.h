// SetIPAddress: gives the camera with a given MAC a new address, mask and
// gateway by UDP broadcast (opcode 0x0003), so a camera on a foreign subnet
// can still be reached.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "imagecontrol/discovery/address_text.h"
#include "imagecontrol/discovery/udp_exchange.h"

namespace pv::discovery {

struct NewAddressTexts {
    std::string_view address;
    std::string_view mask;
    std::string_view gateway;  // empty: 0.0.0.0
};

// -1 when the camera answered with the request's sequence and status 0; 0
// when a reply with another sequence or status came first, when all tries
// stayed silent, when a socket failed, or when a text is not an address or
// the address or mask is empty (nothing is sent then).
int32_t SetAddressByBroadcast(std::atomic<uint16_t>& sequence, const MacAddress& mac,
                              const NewAddressTexts& texts,
                              const ExchangeTarget& target = BroadcastTarget(),
                              const ExchangePlan& plan = plans::kSetAddress);

}  // namespace pv::discovery
