// A kit camera of the model family that speaks the multicast protocol on
// 224.0.0.1 port 13579: it answers the search (type 1 -> 7), the password
// check (3 -> 4), the set-address request (5 -> 6, and takes the new
// address) and the wireless-information request (8 -> 9), each reply
// echoing the request's local tag and sent to the group.
//
// It runs inside one namespace of a NetnsPair (multicast never leaves the
// pair) and joins the group on its address there. Requests aimed at another
// MAC are not answered. Every request is recorded as it arrived, and faults
// can be asked for the next replies.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "datagram_responder.h"
#include "imagecontrol/discovery/multicast_packets.h"
#include "kit_camera_log.h"

namespace pv::testkit {

struct MulticastCameraConfig {
    std::string netns;         // required
    std::string localAddress;  // the namespace's address to join the group on
    discovery::MacAddress mac = {0x00, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E};
    discovery::Ipv4 address = {10, 213, 1, 2};
    std::string maskText = "255.255.255.0";
    std::string gatewayText = "10.213.1.254";
    std::string name = "Kit multicast camera";
    uint16_t webPort = 8081;
    uint8_t flagByte = 1;
    std::string userName = "admin";
    std::string password = "secret";
    discovery::WirelessInfo wireless{{10, 213, 1, 2}, 1, "kit-net", 2, 3, 77, 11, 4, 1000, 2000};
    uint16_t port = discovery::kMulticastPort;
};

enum class MulticastFault {
    Drop,               // no reply
    WrongTag,           // the echoed tag with one byte changed
    WrongType,          // the reply's type plus 1
    NameLengthOverrun,  // a search reply announcing 5000 name bytes, ending after 20
    UnterminatedTexts,  // texts filling their fields without a terminator
    Oversize,           // the reply padded past 3200 bytes
    Short,              // the reply cut after the echoed tag
};

class MulticastCamera {
public:
    explicit MulticastCamera(MulticastCameraConfig config);
    ~MulticastCamera();

    void InjectFault(MulticastFault fault, int count = 1, bool followWithGood = false);

    std::vector<KitRequest> Requests() const { return log_.Requests(); }
    bool WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
        return log_.WaitForRequests(n, timeout);
    }

    // What the camera holds now (after a set-address request).
    discovery::Ipv4 address() const;
    std::string maskText() const;
    std::string gatewayText() const;
    int32_t lastMode() const;

private:
    void Answer(std::span<const uint8_t> request, const sockaddr_in& from);
    discovery::Bytes Reply(std::span<const uint8_t> request);
    discovery::Bytes Faulty(const discovery::Bytes& reply, MulticastFault fault) const;
    void SendToGroup(const discovery::Bytes& bytes) const;

    MulticastCameraConfig config_;
    KitCameraLog<MulticastFault> log_;
    mutable std::mutex mutex_;  // guards the camera's state below
    int32_t lastMode_ = -1;
    int sender_ = -1;
    std::unique_ptr<DatagramResponder> responder_;
};

}  // namespace pv::testkit
