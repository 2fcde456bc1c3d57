/*
 * Sends a UDP request and waits for the reply that belongs to it, trying again after silence. Each
 * try opens its own socket and sends the same bytes; every datagram received is then judged by the
 * plan's pairing rule. Accept and decline both end the exchange and keep the reply, while skip
 * reads on within the same try. Failing to open, set up or send ends the exchange without another
 * try.
 */
#include "imagecontrol/discovery/udp_exchange.h"

#include <sys/socket.h>

#include <thread>
#include <vector>

#include "pv/base/debug_log.h"
#include "pv/net/socket_client.h"
#include "udp_receive.h"

namespace pv::discovery {

namespace {

// Verdict alone can't tell a stranger's datagram from the right device's reply with an unwanted
// status; the flag keeps them apart for RunExchange.
struct Judgement {
    Verdict verdict = Verdict::Decline;
    bool statusOnly = false;  // sequence (and MAC) matched, the status did not
};

// Sequence and, if asked for, MAC are compared before the status. For request sequence 7 and
// wanted status 1, a reply with 7 and status 3 sets statusOnly, while one with sequence 8 does
// not. A request that can't be decoded matches nothing, and a rule without a status accepts any.
Judgement JudgeAgainst(const PairingRule& rule, const std::optional<DiscoveryHeader>& request,
                       std::span<const uint8_t> datagram) {
    const Verdict mismatch = rule.skipMismatches ? Verdict::Skip : Verdict::Decline;
    const std::optional<DiscoveryHeader> reply = DecodeHeader(datagram);
    if (!request || !reply || reply->sequence != request->sequence ||
        (rule.testMac && reply->mac != request->mac)) {
        return {mismatch, false};
    }
    if (rule.status && reply->status != *rule.status) {
        return {mismatch, true};
    }
    return {Verdict::Accept, false};
}

}  // namespace

Verdict Judge(const PairingRule& rule, std::span<const uint8_t> request,
              std::span<const uint8_t> datagram) {
    return JudgeAgainst(rule, DecodeHeader(request), datagram).verdict;
}

int32_t ExchangeErrorCode(ExchangeOutcome outcome) {
    switch (outcome) {
        case ExchangeOutcome::NoSocket:
            return 12;
        case ExchangeOutcome::NoBroadcast:
            return 13;
        case ExchangeOutcome::SendFailed:
            return 14;
        case ExchangeOutcome::NoReply:
            return 15;
        // Answered and Declined both end here, so 0 means that a reply came, not that it was
        // accepted.
        default:
            return 0;
    }
}

ExchangeResult RunExchange(const ExchangeTarget& target, const ExchangePlan& plan,
                           std::span<const uint8_t> request) {
    ExchangeResult result;
    const std::optional<DiscoveryHeader> sent = DecodeHeader(request);
    std::vector<char> buffer(plan.replySize);
    // With tries at 0 or below nothing is sent and the outcome is NoReply.
    for (int attempt = 0; attempt < plan.tries; ++attempt) {
        // The pause stands between tries only, never before the first or after the last. In
        // complete silence, 3 tries with a 500 ms wait and a 200 ms pause take about 1900 ms.
        if (attempt > 0 && plan.pauseAfterSilence.count() > 0) {
            std::this_thread::sleep_for(plan.pauseAfterSilence);
        }
        net::SocketClient socket;
        if (socket.CreateUDPSocket(0, target.port, target.host.c_str(), nullptr) !=
            net::kSocketOk) {
            base::DebugLine("UdpExchange", "RunExchange step 1: no socket");
            result.outcome = ExchangeOutcome::NoSocket;
            return result;
        }
        const int on = 1;
        if (target.broadcast && socket.SetSocketOption(SO_BROADCAST, &on) != 0) {
            base::DebugLine("UdpExchange", "RunExchange step 2: no broadcast");
            result.outcome = ExchangeOutcome::NoBroadcast;
            return result;
        }
        // The length is compared again after the call, so a partial send counts as failed too.
        int length = static_cast<int>(request.size());
        if (socket.SendTo(reinterpret_cast<const char*>(request.data()), length) !=
                net::kSocketOk ||
            length != static_cast<int>(request.size())) {
            base::DebugLine("UdpExchange", "RunExchange step 3: send failed");
            result.outcome = ExchangeOutcome::SendFailed;
            return result;
        }
        while (true) {
            const Received got = ReceiveDatagram(socket, buffer, plan.wait, {});
            // Without skipMismatches an oversize datagram reaches the break below and uses up this
            // try.
            if (got.kind == Received::Oversize && plan.pairing.skipMismatches) {
                continue;
            }
            if (got.kind != Received::Datagram) {
                break;  // silence or a receive error: the next try
            }
            const std::span<const uint8_t> datagram(reinterpret_cast<const uint8_t*>(buffer.data()),
                                                    static_cast<std::size_t>(got.size));
            const Judgement judgement = JudgeAgainst(plan.pairing, sent, datagram);
            if (judgement.verdict == Verdict::Skip) {
                // Once set, the flag survives later datagrams and tries, so a final NoReply can
                // still show that the device answered with another status.
                result.skippedStatus = result.skippedStatus || judgement.statusOnly;
                continue;
            }
            result.outcome = judgement.verdict == Verdict::Accept ? ExchangeOutcome::Answered
                                                                  : ExchangeOutcome::Declined;
            result.reply.assign(datagram.begin(), datagram.end());
            return result;
        }
    }
    base::DebugLine("UdpExchange", "RunExchange step 4: no reply");
    result.outcome = ExchangeOutcome::NoReply;
    return result;
}

}  // namespace pv::discovery
