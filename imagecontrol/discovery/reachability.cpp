/*
 * Answers two questions about a host: whether its address lies on a subnet of this machine, and
 * whether a TCP port accepts a connection. CheckLocalAddress gets an address from the text,
 * through a name lookup if needed, then refreshes the adapter table and compares against it.
 * TcpPortAnswers opens a connection and closes it again without sending anything itself.
 */
#include "imagecontrol/discovery/reachability.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "pv/net/socket_client.h"

namespace pv::discovery {

namespace {

bool IsDigitsAndDots(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](char c) { return c == '.' || (c >= '0' && c <= '9'); });
}

// Four decimal parts; false when a part is 256 or more.
bool SplitAddress(std::string_view text, Ipv4& out) {
    out = {};
    const std::vector<std::string_view> pieces = DottedPieces(text, out.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Values above 255 are held at 256, so a very long number stays out of range instead of
        // wrapping to a small one: "300" becomes 256 and is refused.
        const unsigned value =
            LeadingDecimal(pieces[i], [](unsigned v) { return v > 255 ? 256 : v; });
        if (value > 255) {
            return false;
        }
        out[i] = static_cast<uint8_t>(value);
    }
    return true;
}

}  // namespace

LocalCheck CheckLocalAddress(std::string_view text, LocalAdapterTable& table,
                             const LocalAddressReader& reader) {
    if (const std::size_t at = text.rfind('@'); at != std::string_view::npos) {
        text.remove_prefix(at + 1);
    }
    std::string resolved(text);
    // Text of digits and dots is taken as an address and never looked up. A name that cannot be
    // resolved gives NotLocal, not BadAddress.
    if (!IsDigitsAndDots(text)) {
        std::array<char, 64> dotted{};
        net::SocketClient resolver;
        if (resolver.ResolveHostName(resolved.c_str(), dotted) != net::kSocketOk) {
            return LocalCheck::NotLocal;
        }
        resolved = dotted.data();
    }
    Ipv4 address{};
    if (!SplitAddress(resolved, address)) {
        return LocalCheck::BadAddress;
    }
    // Only what this refresh read counts: a failed read compares with nothing.
    const auto count = static_cast<std::size_t>(table.Refresh(reader));
    std::vector<LocalAddress> locals = table.Entries();
    // Refresh and Entries lock separately, so another thread may change the table in between. The
    // smaller of the two sizes keeps resize from adding blank entries.
    locals.resize(std::min(count, locals.size()));
    return OnLocalSubnet(locals, address) ? LocalCheck::Local : LocalCheck::NotLocal;
}

bool TcpPortAnswers(std::string_view host, int32_t port, int timeOutSeconds) {
    if (port <= 0 || port > 65535) {
        return false;
    }
    net::SocketClient client;
    const std::string hostText(host);
    const bool connected = client.Connect(port, hostText.c_str(), timeOutSeconds) == net::kSocketOk;
    // Closed whether or not the connection came about.
    client.CloseConnection();
    return connected;
}

}  // namespace pv::discovery
