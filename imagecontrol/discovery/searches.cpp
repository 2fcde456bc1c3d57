/*
 * Searches the local network for devices, by UDP broadcast or by multicast, and adds newly heard
 * ones to a device list held by the caller. The broadcast search sends a request, then reads
 * datagrams until a wait passes in silence, pairing replies by sequence number; given a search
 * address, it looks for that one device and leaves the list alone. The multicast search opens one
 * channel per local address and pairs replies by a tag made from that adapter. Both report a new
 * list size through deviceFound and can be stopped while running.
 */
#include "imagecontrol/discovery/searches.h"

#include <sys/socket.h>

#include <vector>

#include "imagecontrol/discovery/udp_requests.h"
#include "pv/base/debug_log.h"
#include "udp_receive.h"

namespace pv::discovery {

namespace {

// What a round of the broadcast search ended with.
enum class RoundEnd { Silent, Found, Stopped, Failed };

// An address search starts with 10 and pays 2 for each round that ends in silence or a receive
// error, so it sends at most five requests: at 10, 8, 6, 4 and 2.
constexpr int kRoundsForAddress = 10;
constexpr int kSilentRoundCost = 2;

// "%d.%d.%d.%d" of the record's header address.
std::string HeaderAddressText(const DeviceRecord& record) {
    return FormatIPv4(RecordHeaderAddress(record));
}

}  // namespace

int32_t RunBroadcastSearch(const BroadcastSearch& search, std::stop_token stop) {
    net::SocketClient& socket = search.socket;
    socket.CloseConnection();
    // Set to 1 at the start, so a 0 stored while the search runs is what stopped() sees as the
    // request to end.
    search.searchStop = 1;
    const Bytes request = SearchRequest(NextSequence(search.sequence));
    // The same request goes out in each round, so this one number pairs the replies of all rounds.
    const uint16_t sequence = DecodeHeader(request)->sequence;
    const bool wantOne = !search.searchAddress.empty();
    const auto stopped = [&] { return search.searchStop == 0 || stop.stop_requested(); };

    // A list search gets a single round: the first silence takes the count from 1 to -1 and ends
    // the loop.
    int rounds = wantOne ? kRoundsForAddress : 1;
    std::vector<char> buffer(kRecordReplySize);
    while (rounds > 0) {
        if (stopped()) {
            socket.CloseConnection();
            return 0;
        }
        if (socket.CreateUDPSocket(0, search.target.port, search.target.host.c_str(), nullptr) !=
            net::kSocketOk) {
            base::DebugLine("BroadcastSearch", "Run step 1: no socket");
            return 0;
        }
        const int on = 1;
        int length = static_cast<int>(request.size());
        // The broadcast option has to be set before the send, because the system refuses a
        // datagram to a broadcast address without it.
        if ((search.target.broadcast && socket.SetSocketOption(SO_BROADCAST, &on) != 0) ||
            socket.SendTo(reinterpret_cast<const char*>(request.data()), length) !=
                net::kSocketOk) {
            base::DebugLine("BroadcastSearch", "Run step 2: broadcast or send failed");
            break;
        }
        while (true) {
            // The wait starts afresh for each datagram, so reading goes on for as long as
            // datagrams keep arriving less than search.wait apart.
            const Received got = ReceiveDatagram(socket, buffer, search.wait, stopped);
            if (got.kind == Received::Stopped) {
                socket.CloseConnection();
                return 0;
            }
            if (got.kind == Received::Silence || got.kind == Received::Error) {
                socket.CloseConnection();
                rounds -= kSilentRoundCost;
                break;
            }
            if (got.kind == Received::Oversize) {
                continue;
            }
            const std::span<const uint8_t> datagram(reinterpret_cast<const uint8_t*>(buffer.data()),
                                                    static_cast<std::size_t>(got.size));
            const std::optional<DiscoveryHeader> header = DecodeHeader(datagram);
            if (!header || header->sequence != sequence || header->status != kStatusRecordFollows) {
                continue;
            }
            DeviceRecord record = RecordFromBytes(datagram);
            // This test precedes the address comparison, so an address search succeeds only for a
            // device whose MAC is not listed yet.
            if (search.devices.Lists(RecordMac(record))) {
                continue;
            }
            if (wantOne) {
                if (HeaderAddressText(record) == search.searchAddress) {
                    socket.CloseConnection();
                    return -1;
                }
                continue;
            }
            // The port goes into the record before the append, so the listed entry already carries
            // it.
            SetRecordKeptWebPort(record, DerivedWebPort(record));
            const std::size_t size = search.devices.AppendUnlessListed(record);
            rounds = 1;
            if (size > 0 && search.deviceFound) {
                search.deviceFound(size);
            }
        }
    }
    socket.CloseConnection();
    return wantOne ? 0 : -1;
}

// Returns 0 on every path; what was found is visible only in the device list and through
// deviceFound. Local addresses beyond the tag table's size are not searched.
int32_t RunMulticastSearch(const MulticastSearch& search, std::stop_token stop) {
    const std::optional<std::vector<LocalAddress>> locals =
        search.adapters ? search.adapters() : std::nullopt;
    if (!locals) {
        base::DebugLine("MulticastSearch", "Run step 1: no adapter list");
        return 0;
    }
    for (std::size_t k = 0; k < locals->size() && k < LocalTagTable::kEntries; ++k) {
        if (stop.stop_requested()) {
            break;
        }
        const LocalAddress& local = (*locals)[k];
        const LocalTag tag = MakeLocalTag(local.mac, local.address);
        // The index k links three things: the local address, its entry in the tag table and the
        // number stored in each record found through it.
        search.tags.SetEntry(k, tag);
        search.tags.setLastWritten(static_cast<int32_t>(k));
        std::unique_ptr<MulticastChannel> channel =
            MulticastChannel::Open(local.address, search.endpoint);
        if (!channel || !channel->Send(MulticastSearchRequest(tag))) {
            base::DebugLine("MulticastSearch", "Run step 2: socket or send failed");
            // One adapter that can't open or send doesn't end the search; the next one gets its
            // turn.
            continue;
        }
        channel->Read(search.wait, stop, [&](std::span<const uint8_t> datagram) {
            if (IsReplyFor(datagram, MulticastType::SearchReply, tag)) {
                const DeviceRecord record =
                    RecordFromMulticastFind(ReadSearchReply(datagram), static_cast<uint16_t>(k));
                const std::size_t size = search.devices.AppendUnlessListed(record);
                if (size > 0 && search.deviceFound) {
                    search.deviceFound(size);
                }
            }
            return false;
        });
    }
    return 0;
}

}  // namespace pv::discovery
