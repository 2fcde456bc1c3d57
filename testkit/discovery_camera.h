// A kit camera that speaks the datagrams of UDP port 62976, as a camera of
// family 0 (or a web camera, by its flags) does: it answers the search and
// the probe with its 246-byte identity record, takes a new address, resets,
// serves and takes its configuration pages, its clock and image settings,
// the challenge and the password check, and the extended information.
//
// It listens on port 62976 of every address inside one namespace of a
// NetnsPair (so broadcasts reach it), or on an ephemeral loopback port.
// Requests aimed at another MAC are not answered. Every request is recorded
// as it arrived, and faults can be asked for the next replies.
#pragma once

#include <netinet/in.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "datagram_responder.h"
#include "imagecontrol/discovery/credential_scramble.h"
#include "imagecontrol/discovery/udp_requests.h"
#include "kit_camera_log.h"

namespace pv::testkit {

using discovery::Bytes;
using discovery::Ipv4;
using discovery::MacAddress;

struct DiscoveryCameraConfig {
    std::string netns;  // empty: 127.0.0.1 on an ephemeral port
    // In a namespace: requests sent to `address` itself come to this camera
    // alone, through a socket bound to that address (one of the namespace's,
    // NetnsPair::AddAddressB), so several cameras can share the namespace;
    // broadcasts come through the socket all of them share.
    bool ownAddress = false;
    MacAddress mac = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    Ipv4 address = {10, 213, 1, 2};
    Ipv4 mask = {255, 255, 255, 0};
    Ipv4 gateway = {10, 213, 1, 254};
    uint16_t flags = 0x0000;
    uint16_t cameraWebPort = 0;  // bytes 228-229
    std::string model = "KIT-62976";
    std::string name = "Kit camera";
    std::string location = "Test bench";
    std::array<uint8_t, 4> hardwareVersion = {'D', 'C', 'B', 'A'};
    std::array<uint8_t, 4> romVersion = {0, 'b', 2, 1};
    std::array<uint8_t, 4> firmwareVersion = {0, ' ', 19, 1};
    uint16_t wlanChannel = 0;
    uint16_t devServerStatus = 0;
    // Login: a camera that wants a password sends this challenge table.
    bool wantsPassword = true;
    discovery::ChallengeTable challenge{};
    std::string userName = "admin";
    std::string password = "secret";
    // Extended information.
    uint8_t deviceType = 0;
    uint8_t secondVariant = 0;
    std::string firstText = "first";
    std::string secondText = "second";
    uint16_t extendedWebPort = 8080;
    // Status word of the download-mode reply.
    uint16_t downloadStatus = 0;
};

enum class KitFault {
    Drop,           // no reply
    WrongSequence,  // the reply's sequence plus 1
    WrongMac,       // the reply's MAC with its last byte changed
    Oversize,       // the reply padded by 64 bytes
    BadCheck,       // a page reply whose check word fails
    BadStatus,      // the reply's status word 5
    Reorder,        // a stale reply (the previous one) first, then this one
};

class DiscoveryCamera {
public:
    explicit DiscoveryCamera(DiscoveryCameraConfig config);
    ~DiscoveryCamera();

    uint16_t port() const;
    const MacAddress& mac() const { return config_.mac; }

    // The next `count` replies get the fault (only replies to requests with
    // that sequence field, when onlySequence is given - a page number for
    // the page exchanges); with followWithGood the correct reply is sent
    // right after each faulty one.
    void InjectFault(KitFault fault, int count = 1, bool followWithGood = false,
                     std::optional<uint16_t> onlySequence = std::nullopt);

    std::vector<KitRequest> Requests() const { return log_.Requests(); }
    // How many of the requests from the `from`th on carried `opcode` (bytes
    // 4 and 5).
    std::size_t RequestsWithOpcode(uint16_t opcode, std::size_t from = 0) const;
    // Waits until at least n requests came.
    bool WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
        return log_.WaitForRequests(n, timeout);
    }

    // The camera's 246-byte identity record as its search answer carries it.
    Bytes IdentityRecord() const;

    // What the camera holds now (after set-address, page writes, clock ...).
    Ipv4 address() const;
    Ipv4 mask() const;
    Ipv4 gateway() const;
    Bytes configBlock() const;  // 8192 bytes: the eight pages
    void setConfigBlock(const Bytes& pages);
    discovery::SevenWords clock() const;
    discovery::SevenWords imageSettings() const;
    int resets() const;
    int factoryResets() const;
    // Page 7's write mode and value as last written.
    std::pair<uint8_t, uint8_t> lastWriteMode() const;

private:
    void Answer(int socket, std::span<const uint8_t> request, const sockaddr_in& from);
    // The reply to a request, or empty for none.
    Bytes Reply(std::span<const uint8_t> request);
    Bytes Record(uint16_t sequence) const;
    Bytes Header(uint16_t sequence, uint16_t opcode, uint16_t status, std::size_t size) const;

    DiscoveryCameraConfig config_;
    KitCameraLog<KitFault> log_;
    mutable std::mutex mutex_;  // guards the camera's state below
    Bytes lastReply_;
    Bytes pages_;
    discovery::SevenWords clock_{};
    discovery::SevenWords imageSettings_{};
    int resets_ = 0;
    int factoryResets_ = 0;
    std::pair<uint8_t, uint8_t> writeMode_{0, 0};
    std::unique_ptr<DatagramResponder> responder_;
    std::unique_ptr<DatagramResponder> ownAddressResponder_;
};

}  // namespace pv::testkit
