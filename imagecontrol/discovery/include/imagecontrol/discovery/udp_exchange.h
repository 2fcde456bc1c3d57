// One request and its reply on UDP port 62976: the pairing rule that a
// reply must pass, the tries and waits, and the exchange that carries them
// out on a socket of its own.
//
// Pairing. A datagram matches when it is at least a header long, carries the
// request's sequence, and - where the rule says so - the request's MAC and
// the rule's status. In the skipping exchanges (search, probe, extended
// information) a datagram that does not match, or that is longer than the
// reply, is skipped and the wait starts again. In every other exchange the
// first datagram decides: one that does not match ends the exchange as
// Declined.
//
// Tries. A try sends the request once and waits; silence or a receive error
// closes the socket and, after the plan's pause, starts the next try on a new
// socket. A send error ends the exchange at once.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "imagecontrol/discovery/datagram_bytes.h"
#include "imagecontrol/discovery/discovery_header.h"

namespace pv::discovery {

using Milliseconds = std::chrono::milliseconds;

struct PairingRule {
    bool testMac = false;
    std::optional<uint16_t> status;  // the status word a reply must carry
    bool skipMismatches = false;     // else the first datagram decides
};

struct ExchangePlan {
    int tries = 1;
    Milliseconds wait{6000};
    Milliseconds pauseAfterSilence{0};
    std::size_t replySize = kHeaderSize;
    PairingRule pairing;
};

// The plans of the opcodes, as the cameras expect them.
namespace plans {
inline constexpr ExchangePlan kProbe{
    3, Milliseconds(6000), Milliseconds(0), 246, {false, uint16_t{2}, true}};
inline constexpr ExchangePlan kSetAddress{
    3, Milliseconds(6000), Milliseconds(0), 18, {false, uint16_t{0}, false}};
inline constexpr ExchangePlan kReset{
    2, Milliseconds(6000), Milliseconds(300), 18, {true, std::nullopt, false}};
inline constexpr ExchangePlan kDownloadMode{
    3, Milliseconds(6000), Milliseconds(300), 18, {true, std::nullopt, false}};
inline constexpr ExchangePlan kChallengeUnicast{
    3, Milliseconds(6000), Milliseconds(0), 98, {true, std::nullopt, false}};
inline constexpr ExchangePlan kChallengeBroadcast{
    3, Milliseconds(5000), Milliseconds(0), 98, {true, std::nullopt, false}};
inline constexpr ExchangePlan kChallengeLocalTest{
    2, Milliseconds(5000), Milliseconds(0), 98, {true, std::nullopt, false}};
inline constexpr ExchangePlan kPasswordUnicast{
    2, Milliseconds(6000), Milliseconds(0), 18, {true, std::nullopt, false}};
inline constexpr ExchangePlan kPasswordBroadcast{
    3, Milliseconds(10000), Milliseconds(0), 18, {true, std::nullopt, false}};
inline constexpr ExchangePlan kClockOrImageSettings{
    2, Milliseconds(6000), Milliseconds(0), 32, {true, std::nullopt, false}};
inline constexpr ExchangePlan kSetClockOrImageSettings{
    2, Milliseconds(6000), Milliseconds(0), 18, {true, std::nullopt, false}};
inline constexpr ExchangePlan kExtendedInfo{
    3, Milliseconds(6000), Milliseconds(0), 530, {true, uint16_t{0}, true}};
}  // namespace plans

enum class Verdict { Accept, Skip, Decline };

// How the rule judges one datagram that arrived for `request`.
Verdict Judge(const PairingRule& rule, std::span<const uint8_t> request,
              std::span<const uint8_t> datagram);

// Where a request goes: a host text for the socket client (a dotted address,
// "255.255.255.255" for broadcast, or a name) and the port.
struct ExchangeTarget {
    std::string host;
    uint16_t port = kDiscoveryPort;
    bool broadcast = false;  // switch SO_BROADCAST on first
};

inline constexpr const char* kBroadcastHost = "255.255.255.255";
inline ExchangeTarget BroadcastTarget(uint16_t port = kDiscoveryPort) {
    return {kBroadcastHost, port, true};
}

enum class ExchangeOutcome {
    Answered,     // a datagram was accepted: it is in reply
    NoSocket,     // the socket could not be opened
    NoBroadcast,  // SO_BROADCAST could not be switched on
    SendFailed,
    NoReply,   // every try ended in silence or a receive error
    Declined,  // the first datagram failed the pairing rule: it is in reply
};

struct ExchangeResult {
    ExchangeOutcome outcome = ExchangeOutcome::NoReply;
    Bytes reply;
    // A datagram with the right sequence (and MAC) but another status was
    // skipped on the way.
    bool skippedStatus = false;

    bool answered() const { return outcome == ExchangeOutcome::Answered; }
};

// The error numbers the control keeps in longErrCode for an outcome: 12 no
// socket, 13 no broadcast, 14 send failed, 15 no reply; 0 otherwise.
int32_t ExchangeErrorCode(ExchangeOutcome outcome);

ExchangeResult RunExchange(const ExchangeTarget& target, const ExchangePlan& plan,
                           std::span<const uint8_t> request);

}  // namespace pv::discovery
