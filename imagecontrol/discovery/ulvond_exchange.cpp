/*
 * Carries out one request and reply over a connection of its own: connect, send the packet, then
 * read until the reply has the length it announces. UlvondReplyNeeds works that length out again
 * after each piece received. A reply that breaks off is returned as far as it came, so the reader
 * of the bytes must check their size.
 */
#include "imagecontrol/discovery/ulvond_exchange.h"

#include <algorithm>
#include <vector>

#include "imagecontrol/net/socket_client.h"
#include "pv/base/debug_log.h"

namespace pv::discovery {

namespace {

constexpr const char* kSource = "UlvondExchange";
constexpr std::size_t kPlainHead = 24;
constexpr std::size_t kListHead = 20;

}  // namespace

int32_t UlvondExchangeResult::errorCode() const {
    switch (transfer) {
        case UlvondTransfer::ConnectFailed:
            return 12;
        case UlvondTransfer::SendFailed:
            return 14;
        // Any transfer that got past sending gives -1, even if the reply is empty or short.
        default:
            return -1;
    }
}

// Asks for the fixed head first, since the count or length sits in its last four bytes, and then
// for head plus data. A plain reply announcing 100 bytes needs 24 + 100 = 124, limits permitting.
std::size_t UlvondReplyNeeds(std::span<const uint8_t> sofar, bool accessPoints) {
    const base::ByteView view(sofar);
    if (accessPoints) {
        if (sofar.size() < kListHead) {
            return kListHead;
        }
        // The count is capped before the multiplication, so a huge value from the reply can't
        // overflow the size.
        const std::size_t items = std::min<std::size_t>(view.U32Le(16), kAccessPointLimit);
        return std::min(kListHead + items * kAccessPointItemSize, kAccessPointReplyLimit);
    }
    if (sofar.size() < kPlainHead) {
        return kPlainHead;
    }
    const std::size_t data = std::min<std::size_t>(view.U32Le(20), kUlvondReplyDataLimit);
    return std::min(kPlainHead + data, kUlvondPacketSize);
}

UlvondExchangeResult RunUlvondExchange(const UlvondTarget& target, const UlvondPacket& request,
                                       bool accessPoints) {
    UlvondExchangeResult result;
    net::SocketClient socket;
    if (socket.Connect(target.port, target.host.c_str(), target.connTimeOutSeconds) !=
        net::kSocketOk) {
        base::DebugLine(kSource, "connect failed");
        result.transfer = UlvondTransfer::ConnectFailed;
        return result;
    }
    if (socket.Send(reinterpret_cast<const char*>(request.data()),
                    static_cast<int>(request.size())) != static_cast<int>(request.size())) {
        base::DebugLine(kSource, "send failed");
        socket.CloseConnection();
        result.transfer = UlvondTransfer::SendFailed;
        return result;
    }
    const std::size_t limit = accessPoints ? kAccessPointReplyLimit : kUlvondPacketSize;
    std::vector<char> buffer(limit);
    std::size_t got = 0;
    // Called anew on each pass, because got grows while the buffer stays in place.
    const auto sofar = [&] {
        return std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(buffer.data()), got);
    };
    while (got < limit && got < UlvondReplyNeeds(sofar(), accessPoints)) {
        const std::span<char> rest(buffer.data() + got, limit - got);
        // The timeout applies to each receive call, not to the whole reply, and is at least one
        // second.
        const int n =
            socket.Receive(rest, static_cast<int>(rest.size()), std::max(target.timeOutSeconds, 1));
        if (n <= 0) {
            break;  // closed, failed or nothing within the wait
        }
        got += static_cast<std::size_t>(n);
    }
    socket.CloseConnection();
    result.reply.assign(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    return result;
}

}  // namespace pv::discovery
