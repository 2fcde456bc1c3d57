// fuzz-libs: pictavox_discovery pictavox_net pv_base
//
// Fuzzes the model family's 128-byte tagged packets as the image control
// reads them: the exchange of one command on a real connection to a
// loopback peer that answers with the input (the reply read until complete
// by its own announcement, or the peer's end), then the reply's tag, status
// and data, the access-point list, and the status block with the device
// record it changes.
//
// Input: byte 0 bit 0 picks the access-point command (else the status
// command); the rest is the camera's reply. Besides crashes and sanitizer
// reports, a finding is a broken promise of the readers: data longer than
// announced or arrived, more access points than whole items, a reply read
// further than it needs.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "check.h"
#include "imagecontrol/discovery/device_record.h"
#include "imagecontrol/discovery/ulvond_exchange.h"
#include "imagecontrol/discovery/ulvond_packets.h"
#include "reply_peer.h"

namespace {

using namespace pv::discovery;

using pv::fuzzing::Check;

void ReadReply(std::span<const uint8_t> bytes, bool accessPoints) {
    const std::size_t needs = UlvondReplyNeeds(bytes, accessPoints);
    Check(needs <= (accessPoints ? kAccessPointReplyLimit : kUlvondPacketSize));
    if (const auto reply = ReadUlvondReply(bytes)) {
        Check(HasUlvondTag(bytes));
        Check(reply->data.size() <= kUlvondReplyDataLimit && reply->data.size() <= reply->length);
        Check(reply->data.size() + 24 <= bytes.size() || reply->data.empty());
        const UlvondStatusBlock block = StatusBlockFrom(reply->data);
        DeviceRecord record{};
        ApplyStatusToRecord(block, record);
        Check(RecordFlags(record) == StatusFlags(block));
        (void)StatusPanTilt(block);
        (void)StatusWireless(block);
        Check(RecordDeviceName(record).size() <= 32 && RecordServerModel(record).size() <= 32);
    }
    if (const auto points = ReadAccessPointList(bytes)) {
        Check(points->size() <= kAccessPointLimit);
        Check(points->empty() ||
              kAccessPointListOffset + points->size() * kAccessPointItemSize <= bytes.size());
        for (const AccessPoint& point : *points) {
            (void)AccessPointBytes(point);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    static pv::fuzzing::ReplyPeer peer;
    const bool accessPoints = (data[0] & 1) != 0;
    const std::span<const uint8_t> reply(data + 1, size - 1);
    ReadReply(reply, accessPoints);

    const UlvondTarget target{"127.0.0.1", peer.port(), 2, 1};
    const UlvondPacket request =
        UlvondRequest(accessPoints ? kUlvondAccessPointCommand : kUlvondStatusCommand);
    UlvondExchangeResult result;
    peer.Serve({std::string_view(reinterpret_cast<const char*>(reply.data()), reply.size())},
               [&] { result = RunUlvondExchange(target, request, accessPoints); });
    // What the exchange keeps is what the camera sent, from its start.
    Check(result.reply.size() <= reply.size() &&
          std::equal(result.reply.begin(), result.reply.end(), reply.begin()));
    ReadReply(result.reply, accessPoints);
    return 0;
}
