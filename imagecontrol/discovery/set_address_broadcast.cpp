/*
 * Gives the camera with a certain MAC a new address, mask and gateway through the common UDP
 * exchange, and returns -1 if it was answered, otherwise 0.
 */
#include "imagecontrol/discovery/set_address_broadcast.h"

#include "imagecontrol/discovery/udp_requests.h"

namespace pv::discovery {

int32_t SetAddressByBroadcast(std::atomic<uint16_t>& sequence, const MacAddress& mac,
                              const NewAddressTexts& texts, const ExchangeTarget& target,
                              const ExchangePlan& plan) {
    const ParsedIPv4 address = ParseIPv4(texts.address);
    const ParsedIPv4 mask = ParseIPv4(texts.mask);
    const ParsedIPv4 gateway = ParseIPv4(texts.gateway);
    // An empty address or mask would move the camera to 0.0.0.0.
    if (texts.address.empty() || texts.mask.empty() || !address.ok || !mask.ok || !gateway.ok) {
        return 0;
    }
    // Built only after the texts have passed, so refused input sends nothing and uses up no
    // sequence number.
    const Bytes request = SetAddressRequest(NextSequence(sequence), mac, address.address,
                                            mask.address, gateway.address);
    return RunExchange(target, plan, request).answered() ? -1 : 0;
}

}  // namespace pv::discovery
