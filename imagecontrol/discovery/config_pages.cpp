/*
 * Moves a camera's configuration block over UDP one page at a time, with the page number serving
 * as the sequence that ties a reply to its request. Reading and writing share the helpers that
 * open the socket, send and match a reply. A read is all or nothing: a bad page discards the
 * round, and the next one starts again from page 0. A write keeps one socket, retries each page by
 * itself and records acceptance per page, so its caller must look at the accepted flags as well as
 * the outcome.
 */
#include "imagecontrol/discovery/config_pages.h"

#include <sys/socket.h>

#include <algorithm>
#include <vector>

#include "imagecontrol/discovery/udp_requests.h"
#include "pv/net/socket_client.h"
#include "udp_receive.h"

namespace pv::discovery {

namespace {

bool OpenSocket(net::SocketClient& socket, const ExchangeTarget& target) {
    if (socket.CreateUDPSocket(0, target.port, target.host.c_str(), nullptr) != net::kSocketOk) {
        return false;
    }
    const int on = 1;
    return !target.broadcast || socket.SetSocketOption(SO_BROADCAST, &on) == 0;
}

// Counts as sent only when the call succeeds and length still equals the request size afterwards.
bool Send(net::SocketClient& socket, const Bytes& request) {
    int length = static_cast<int>(request.size());
    return socket.SendTo(reinterpret_cast<const char*>(request.data()), length) == net::kSocketOk &&
           length == static_cast<int>(request.size());
}

// An empty header, from a datagram too short to decode, matches nothing. The status is left for
// the caller to judge.
bool SamePage(const std::optional<DiscoveryHeader>& reply, uint8_t page, const MacAddress& mac) {
    return reply && reply->sequence == page && reply->mac == mac;
}

// Failed lets ReadConfigPages try another round; Abandon ends the whole read at once.
enum class RoundEnd { Complete, Failed, Abandon };

RoundEnd ReadRound(net::SocketClient& socket, const PageTarget& target, const PageReadPlan& plan,
                   Bytes& pages) {
    std::vector<char> buffer(kPageReplySize);
    for (uint8_t page = 0; page < kPageCount; ++page) {
        if (!Send(socket, ReadPageRequest(page, target.mac, target.address))) {
            return RoundEnd::Abandon;
        }
        const Received got = ReceiveDatagram(socket, buffer, plan.wait, {});
        if (got.kind != Received::Datagram) {
            return RoundEnd::Failed;
        }
        // The view covers only the bytes just received, because the buffer is reused and may still
        // hold the tail of an earlier page.
        const std::span<const uint8_t> reply(reinterpret_cast<const uint8_t*>(buffer.data()),
                                             static_cast<std::size_t>(got.size));
        if (!SamePage(DecodeHeader(reply), page, target.mac) || !PageReplyPasses(reply)) {
            return RoundEnd::Failed;
        }
        // The page data follows the first 20 bytes of the reply. With 1024-byte pages, page 2
        // lands at byte 2048. The copy checks no length itself and relies on the tests above.
        std::copy_n(reply.begin() + 20, kPageSize, pages.begin() + page * kPageSize);
    }
    return RoundEnd::Complete;
}

}  // namespace

std::optional<Bytes> ReadConfigPages(const PageTarget& target, const PageReadPlan& plan) {
    for (int round = 0; round < plan.rounds; ++round) {
        // Made inside the loop, so a new round starts with nothing queued from the failed one;
        // late replies there would carry the same page numbers.
        net::SocketClient socket;
        if (!OpenSocket(socket, target.target)) {
            return std::nullopt;
        }
        Bytes pages(kPageCount * kPageSize, 0);
        switch (ReadRound(socket, target, plan, pages)) {
            case RoundEnd::Complete:
                // Eight pages give 8192 bytes, of which the first 4786 are the block; the rest is
                // padding.
                pages.resize(kConfigBlockSize);
                return pages;
            case RoundEnd::Abandon:
                return std::nullopt;
            case RoundEnd::Failed:
                // Leaves only the switch, so the loop goes on to the next round.
                break;
        }
    }
    return std::nullopt;
}

PageWriteResult WriteConfigPages(const PageTarget& target, std::span<const uint8_t> block,
                                 uint8_t writeMode, uint8_t modeValue, const PageWritePlan& plan) {
    PageWriteResult result;
    Bytes image(kPageCount * kPageSize, 0);
    // A longer block is cut and a shorter one leaves zeros behind it, so each page below has its
    // full size.
    std::copy_n(block.begin(), std::min(block.size(), kConfigBlockSize), image.begin());

    net::SocketClient socket;
    if (!OpenSocket(socket, target.target)) {
        result.outcome = ExchangeOutcome::NoSocket;
        return result;
    }
    std::vector<char> buffer(kStatusReplySize);
    for (uint8_t page = 0; page < kPageCount; ++page) {
        // Built once per page, so a retry sends exactly the same bytes.
        const Bytes request =
            WritePageRequest(page, target.mac, target.address, writeMode, modeValue,
                             std::span<const uint8_t>(image).subspan(page * kPageSize, kPageSize));
        for (int attempt = 0; attempt < plan.triesPerPage && !result.accepted[page]; ++attempt) {
            if (!Send(socket, request)) {
                result.outcome = ExchangeOutcome::SendFailed;
                return result;
            }
            const Received got = ReceiveDatagram(socket, buffer, plan.wait, {});
            if (got.kind != Received::Datagram) {
                // A wait without a datagram uses up one of the page's tries.
                continue;
            }
            const std::span<const uint8_t> reply(reinterpret_cast<const uint8_t*>(buffer.data()),
                                                 static_cast<std::size_t>(got.size));
            const std::optional<DiscoveryHeader> header = DecodeHeader(reply);
            // A reply numbered 2 while page 3 is waiting ends the write; the flags of pages
            // already accepted stay set.
            if (!SamePage(header, page, target.mac)) {
                result.outcome = ExchangeOutcome::Declined;
                return result;
            }
            // Another status leaves the flag false, so the page is sent again while tries remain.
            // After the last try the loop moves on and the outcome stays Answered.
            result.accepted[page] = header->status == kStatusDone;
        }
    }
    return result;
}

}  // namespace pv::discovery
