// The configuration block of a camera moved as eight 1024-byte pages on UDP
// port 62976 (opcodes 0x000B read and 0x000C write), each page guarded by a
// check word that makes its word sum 0x55AA.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "imagecontrol/discovery/address_text.h"
#include "imagecontrol/discovery/datagram_bytes.h"
#include "imagecontrol/discovery/udp_exchange.h"

namespace pv::discovery {

inline constexpr std::size_t kConfigBlockSize = 4786;

struct PageTarget {
    ExchangeTarget target;  // unicast to the camera
    MacAddress mac{};
    Ipv4 address{};
};

struct PageReadPlan {
    int rounds = 3;
    Milliseconds wait{5000};
};

// Reads pages 0 to 7 in order on one socket. The first page that does not
// come, comes with another sequence or MAC, or fails its check ends the
// round, and the read starts again from page 0, at most `rounds` times. The
// first 4786 bytes of the pages, or nullopt when no round succeeded (or the
// socket could not be opened, or a send failed).
std::optional<Bytes> ReadConfigPages(const PageTarget& target, const PageReadPlan& plan = {});

struct PageWritePlan {
    int triesPerPage = 3;
    Milliseconds wait{6000};
};

struct PageWriteResult {
    ExchangeOutcome outcome = ExchangeOutcome::Answered;  // Declined: wrong sequence or MAC
    std::array<bool, 8> accepted{};                       // per page: status 0 came back
};

// Writes the block (zero-padded to eight pages) page by page on one socket.
// Each page is sent up to triesPerPage times until a matching reply with
// status 0 comes; a reply with another status counts as a failed try; a page
// whose tries all fail is passed over. A reply with another sequence or MAC
// ends the write as Declined. writeMode (1 or 2) and modeValue go with page 7.
PageWriteResult WriteConfigPages(const PageTarget& target, std::span<const uint8_t> block,
                                 uint8_t writeMode, uint8_t modeValue,
                                 const PageWritePlan& plan = {});

}  // namespace pv::discovery
