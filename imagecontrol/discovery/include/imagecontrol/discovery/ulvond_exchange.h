// One tagged command of the model family on a TCP connection of its own:
// connect (bounded by the connect time-out), send the 128-byte packet in one
// write, read the reply until it is complete by its own announcement, the
// peer closes or a wait runs out, close.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "imagecontrol/discovery/datagram_bytes.h"
#include "imagecontrol/discovery/ulvond_packets.h"

namespace pv::discovery {

struct UlvondTarget {
    std::string host;
    int port = 0;
    int connTimeOutSeconds = 3;
    int timeOutSeconds = 3;  // each wait for reply bytes
};

enum class UlvondTransfer { Received, ConnectFailed, SendFailed };

struct UlvondExchangeResult {
    UlvondTransfer transfer = UlvondTransfer::Received;
    Bytes reply;  // what arrived (possibly nothing)
    // longErrCode as the exchange leaves it: -1, 12 connect failed, 14 send
    // failed.
    int32_t errorCode() const;
};

// How many bytes a reply needs in all, judged from the bytes so far: a plain
// reply its 24-byte head and the data it announces (at most 104, within
// 128); an access-point reply its 20-byte head and the items it announces
// (at most 32, within 2000).
std::size_t UlvondReplyNeeds(std::span<const uint8_t> sofar, bool accessPoints);

UlvondExchangeResult RunUlvondExchange(const UlvondTarget& target, const UlvondPacket& request,
                                       bool accessPoints);

}  // namespace pv::discovery
