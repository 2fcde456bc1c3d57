// fuzz-libs: pictavox_discovery pv_base
//
// Fuzzes what the image control reads of a reply in the multicast group
// 224.0.0.1 port 13579: whether it answers a request of each type for the
// local tag it carries, the search reply (MAC, address, web port, flags, the
// name of its announced length, mask and gateway) and the device record made
// of it, the password answer and the wireless information.
//
// Input: byte 0 bit 0 set: the request's tag is the one the reply echoes
// (bytes 1 to 10), else another; the rest is the datagram. Besides crashes
// and sanitizer reports, a finding is a broken promise of the readers: a name
// longer than what arrived, texts longer than their fields.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "check.h"
#include "imagecontrol/discovery/device_record.h"
#include "imagecontrol/discovery/multicast_packets.h"

namespace {

using namespace pv::discovery;

using pv::fuzzing::Check;

constexpr MulticastType kTypes[] = {
    MulticastType::Search,     MulticastType::PasswordCheck,   MulticastType::PasswordReply,
    MulticastType::SetAddress, MulticastType::SetAddressReply, MulticastType::SearchReply,
    MulticastType::Wireless,   MulticastType::WirelessReply,
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::span<const uint8_t> datagram(data + 1, size - 1);
    LocalTag tag = MakeLocalTag({0x00, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E}, {10, 213, 1, 1});
    if ((data[0] & 1) != 0 && datagram.size() >= 1 + kLocalTagSize) {
        std::copy_n(datagram.begin() + 1, kLocalTagSize, tag.begin());
    }
    for (const MulticastType type : kTypes) {
        if (IsReplyFor(datagram, type, tag)) {
            Check(datagram.size() >= 1 + kLocalTagSize &&
                  datagram[0] == static_cast<uint8_t>(type));
        }
    }

    const MulticastFind find = ReadSearchReply(datagram);
    Check(find.name.size() <= datagram.size());
    Check(find.mask.size() <= 16 && find.gateway.size() <= 16);
    const DeviceRecord record = RecordFromMulticastFind(find, data[0]);
    Check(RecordDeviceName(record).size() <= 32);
    Check(RecordWebPort(record) == find.webPort);
    (void)RecordFlags(record);
    (void)RecordMask(record);
    (void)RecordGateway(record);

    (void)PasswordAccepted(datagram);
    const WirelessInfo wireless = ReadWirelessReply(datagram);
    Check(wireless.ssid.size() <= 33);
    (void)LocalTagAddress(tag);
    return 0;
}
