/*
 * Lays out request packets and takes replies apart, using fixed byte offsets and little-endian
 * numbers. The builders all begin with UlvondRequest, which writes the tag and command into a
 * zeroed packet, and then add their data, cut to the field's limit. The two reply readers refuse
 * bytes without the tag and cap the counts that a reply claims. The status functions work on a
 * fixed-size block and carry its contents over into a device record.
 */
#include "imagecontrol/discovery/ulvond_packets.h"

#include <algorithm>

namespace pv::discovery {

namespace {

constexpr std::size_t kCommandOffset = 16;
constexpr std::size_t kDataOffset = 20;
constexpr std::size_t kCountedDataOffset = 24;
constexpr std::size_t kSecondTextOffset = 84;
constexpr std::size_t kReplyLengthOffset = 20;
constexpr std::size_t kReplyDataOffset = 24;
constexpr std::size_t kAccessPointCountOffset = 16;

// Item layout.
constexpr std::size_t kItemBssid = 4, kItemBssidSize = 18;
constexpr std::size_t kItemSsid = 22, kItemSsidSize = 33;
constexpr std::size_t kItemChannel = 55, kItemEncryption = 56, kItemSignal = 57, kItemBssMode = 58;

// Status block layout.
constexpr std::size_t kStatusNameSize = 16;
constexpr std::size_t kStatusMac = 32, kStatusAddress = 38;
constexpr std::size_t kStatusPanTilt = 80, kStatusWireless = 81;
constexpr uint16_t kPanTiltBit = 0x10;

std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Longer text is cut without notice and no terminator is written; what follows a shorter text is
// whatever the packet held, which is zeros after UlvondRequest.
void PutAtMost(UlvondPacket& packet, std::size_t offset, std::string_view text, std::size_t limit) {
    base::PutBytes(packet, offset, AsBytes(text.substr(0, std::min(text.size(), limit))));
}

}  // namespace

UlvondPacket UlvondRequest(uint32_t command) {
    UlvondPacket packet{};
    base::PutText(packet, 0, kUlvondTag);
    base::PutU32Le(packet, kCommandOffset, command);
    return packet;
}

// The length only limits how much of data is copied and isn't written to the packet: "abcdef" with
// length 4 puts in "abcd".
UlvondPacket UlvondBytesRequest(uint32_t command, std::string_view data, std::size_t length) {
    UlvondPacket packet = UlvondRequest(command);
    PutAtMost(packet, kDataOffset, data, std::min(length, kUlvondBytesLimit));
    return packet;
}

UlvondPacket UlvondCountedRequest(uint32_t command, uint32_t length, std::string_view data) {
    UlvondPacket packet = UlvondRequest(command);
    // The length is stored as given, even where data is shorter or gets cut. It occupies bytes 20
    // to 23, which is why the data starts at 24 here.
    base::PutU32Le(packet, kDataOffset, length);
    PutAtMost(packet, kCountedDataOffset, data, kUlvondCountedBytes);
    return packet;
}

UlvondPacket UlvondPairRequest(uint32_t command, std::string_view first, std::string_view second) {
    UlvondPacket packet = UlvondRequest(command);
    PutAtMost(packet, kDataOffset, first, kUlvondBytesLimit);
    // The second text starts at 84, which leaves the first 64 bytes from offset 20. A larger
    // kUlvondBytesLimit would let this write overlap the first text.
    PutAtMost(packet, kSecondTextOffset, second, kUlvondSecondLimit);
    return packet;
}

bool HasUlvondTag(std::span<const uint8_t> bytes) {
    // The size test comes first, so std::equal doesn't read past the end of a short input.
    return bytes.size() >= kUlvondTag.size() &&
           std::equal(kUlvondTag.begin(), kUlvondTag.end(), bytes.begin());
}

std::optional<UlvondReply> ReadUlvondReply(std::span<const uint8_t> bytes) {
    if (!HasUlvondTag(bytes) || bytes.size() < kCommandOffset + 4) {
        return std::nullopt;
    }
    const base::ByteView view(bytes);
    UlvondReply reply;
    reply.status = view.U32Le(kCommandOffset);
    reply.length = view.U32Le(kReplyLengthOffset);
    // Only the copied data is capped; reply.length keeps the number the device sent, so it can be
    // larger than reply.data.size().
    const std::size_t wanted = std::min<std::size_t>(reply.length, kUlvondReplyDataLimit);
    const std::span<const uint8_t> data = view.Slice(kReplyDataOffset, wanted);
    reply.data.assign(data.begin(), data.end());
    return reply;
}

// No value means the tag was missing, while an empty list means a tagged reply without a complete
// item.
std::optional<std::vector<AccessPoint>> ReadAccessPointList(std::span<const uint8_t> bytes) {
    if (!HasUlvondTag(bytes)) {
        return std::nullopt;
    }
    const base::ByteView view(bytes.first(std::min(bytes.size(), kAccessPointReplyLimit)));
    // The comparison keeps the unsigned subtraction from wrapping on a short reply, and the
    // division drops an item that arrived in part. If 5 items are claimed but two and a half
    // arrived, 2 are read.
    const std::size_t arrived = view.size() > kAccessPointListOffset
                                    ? (view.size() - kAccessPointListOffset) / kAccessPointItemSize
                                    : 0;
    const std::size_t count =
        std::min<std::size_t>({view.U32Le(kAccessPointCountOffset), kAccessPointLimit, arrived});
    std::vector<AccessPoint> items;
    items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kAccessPointListOffset + i * kAccessPointItemSize;
        AccessPoint item;
        item.magic = view.U32Le(at);
        item.bssid = view.Text(at + kItemBssid, kItemBssidSize);
        item.ssid = view.Text(at + kItemSsid, kItemSsidSize);
        item.channel = view.U8(at + kItemChannel);
        item.encryptionMode = view.U8(at + kItemEncryption);
        item.signalStrength = view.U8(at + kItemSignal);
        item.bssMode = view.U8(at + kItemBssMode);
        items.push_back(std::move(item));
    }
    return items;
}

// Writes a single item with the offsets that ReadAccessPointList uses, counted from the item's own
// start, so both must change together.
std::array<uint8_t, kAccessPointItemSize> AccessPointBytes(const AccessPoint& item) {
    std::array<uint8_t, kAccessPointItemSize> out{};
    base::PutU32Le(out, 0, item.magic);
    base::PutTextField(out, kItemBssid, kItemBssidSize, item.bssid);
    base::PutTextField(out, kItemSsid, kItemSsidSize, item.ssid);
    base::PutU8(out, kItemChannel, item.channel);
    base::PutU8(out, kItemEncryption, item.encryptionMode);
    base::PutU8(out, kItemSignal, item.signalStrength);
    base::PutU8(out, kItemBssMode, item.bssMode);
    return out;
}

// Short data leaves the rest of the block zero and longer data is cut, so the status functions can
// index the block without checking how much arrived.
UlvondStatusBlock StatusBlockFrom(std::span<const uint8_t> data) {
    UlvondStatusBlock block{};
    std::copy_n(data.begin(), std::min(data.size(), block.size()), block.begin());
    return block;
}

bool StatusPanTilt(const UlvondStatusBlock& block) {
    // Just the value 1 counts as yes; other nonzero values count as no.
    return block[kStatusPanTilt] == 1;
}

bool StatusWireless(const UlvondStatusBlock& block) {
    return block[kStatusWireless] == 1;
}

uint16_t StatusFlags(const UlvondStatusBlock& block) {
    // The wireless state picks the base value, and pan/tilt then sets bit 0x10 in it without
    // touching the other bits.
    const uint16_t family = StatusWireless(block) ? kBuiltFlagsE7C8 : kBuiltFlagsC7C8;
    return static_cast<uint16_t>(family | (StatusPanTilt(block) ? kPanTiltBit : 0));
}

// The record holds the name and MAC twice and the address three times. All copies are written
// together so that code reading different offsets sees the same device; bytes outside these fields
// stay as they were.
void ApplyStatusToRecord(const UlvondStatusBlock& block, DeviceRecord& record) {
    const base::ByteView view(block);
    const std::string name = view.Text(0, kStatusNameSize);
    // The name has at most 16 bytes, so it fits both 32-byte fields, which lie next to each other
    // at 38 and 70.
    base::PutTextField(record, 70, 32, name);
    base::PutTextField(record, 38, 32, name);
    const auto mac = view.Array<6>(kStatusMac);
    base::PutBytes(record, 6, mac);
    base::PutBytes(record, 222, mac);
    const auto address = view.Array<4>(kStatusAddress);
    for (std::size_t at : {std::size_t{12}, std::size_t{30}, std::size_t{170}}) {
        base::PutBytes(record, at, address);
    }
    base::PutU16Le(record, 168, StatusFlags(block));
}

}  // namespace pv::discovery
