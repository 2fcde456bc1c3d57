/*
 * Carries out single commands to a device over multicast: check a password, set an address, query
 * the wireless state. Each command builds its request, sends it through a channel opened just for
 * it, and waits in Exchange for the matching reply. The caller's tag ties the steps together: it
 * supplies the local address to send from and marks the reply that belongs to the request.
 */
#include "imagecontrol/discovery/multicast_commands.h"

#include <vector>

#include "pv/base/debug_log.h"

namespace pv::discovery {

namespace {

constexpr const char* kNoGateway = "0.0.0.0";

// Sends the request and returns the first reply of `type` that echoes the
// command's tag.
std::optional<Bytes> Exchange(const MulticastCommand& command, const Bytes& request,
                              MulticastType type) {
    std::unique_ptr<MulticastChannel> channel =
        MulticastChannel::Open(LocalTagAddress(command.tag), command.endpoint);
    if (!channel || !channel->Send(request)) {
        base::DebugLine("MulticastCommand", "Exchange step 1: socket or send failed");
        return std::nullopt;
    }
    std::optional<Bytes> reply;
    // Datagrams of another type or with another tag return false and reading goes on. The stop
    // token is empty, so a wait without a match ends through quiet or a receive error.
    channel->Read(command.wait, {}, [&](std::span<const uint8_t> datagram) {
        if (!IsReplyFor(datagram, type, command.tag)) {
            return false;
        }
        // Copied because the datagram's buffer does not outlive Read.
        reply.emplace(datagram.begin(), datagram.end());
        return true;
    });
    return reply;
}

}  // namespace

// Returns -1 when the device accepts the password and 0 otherwise, so a refusal and a missing
// reply look the same to the caller.
int32_t CheckPasswordMulticast(const MulticastCommand& command, std::string_view userName,
                               std::string_view password) {
    const Bytes request = MulticastPasswordRequest(command.tag, command.target, userName, password);
    const std::optional<Bytes> reply = Exchange(command, request, MulticastType::PasswordReply);
    return reply && PasswordAccepted(*reply) ? -1 : 0;
}

// Success, again -1, means that a matching reply arrived; its contents are not examined.
int32_t SetAddressMulticast(const MulticastCommand& command, const MulticastNewAddress& change) {
    const Bytes request = MulticastSetAddressRequest(
        command.tag, command.target, change.mode, change.mask,
        change.gateway.empty() ? std::string_view(kNoGateway) : change.gateway, change.address);
    return Exchange(command, request, MulticastType::SetAddressReply) ? -1 : 0;
}

std::optional<WirelessInfo> QueryWirelessMulticast(const MulticastCommand& command) {
    const std::optional<Bytes> reply =
        Exchange(command, MulticastWirelessRequest(command.tag, command.target),
                 MulticastType::WirelessReply);
    if (!reply) {
        return std::nullopt;
    }
    return ReadWirelessReply(*reply);
}

}  // namespace pv::discovery
