/*
 * Builds the multicast requests and takes the replies apart, by fixed byte offsets. Requests start
 * with a type byte and the sender's tag, and those meant for one device add its MAC and address.
 * IsReplyFor checks type and tag of a datagram before the readers pick out their fields. A search
 * result can then be turned into a DeviceRecord, so that devices found this way have the same form
 * as other records.
 */
#include "imagecontrol/discovery/multicast_packets.h"

#include <algorithm>

namespace pv::discovery {

namespace {

constexpr std::size_t kTagOffset = 1;
constexpr std::size_t kTargetMac = 11;
constexpr std::size_t kTargetAddress = 17;
constexpr std::size_t kAddressTextField = 16;
constexpr uint8_t kPasswordCheckMarker = 4;
constexpr std::array<uint8_t, 2> kCredentialSeparator = {0x55, 0xAA};

// The buffer is created at full size and zeroed, so bytes the callers do not write go out as 0.
// The size must cover at least the type byte and the tag.
Bytes TaggedRequest(MulticastType type, const LocalTag& tag, std::size_t size) {
    Bytes out(size, 0);
    out[0] = static_cast<uint8_t>(type);
    base::PutBytes(out, kTagOffset, tag);
    return out;
}

void PutTarget(Bytes& out, const MulticastTarget& target) {
    base::PutBytes(out, kTargetMac, target.mac);
    base::PutBytes(out, kTargetAddress, target.address);
}

// A dotted address text as it goes into a 4-byte field of the record; a text
// that is not an address gives zeros.
Ipv4 AddressFromText(const std::string& text) {
    const ParsedIPv4 parsed = ParseIPv4(text);
    return parsed.ok ? parsed.address : Ipv4{};
}

}  // namespace

// The tag is the six MAC bytes followed by the four address bytes; LocalTagAddress relies on the
// address starting at 6.
LocalTag MakeLocalTag(const MacAddress& mac, const Ipv4& address) {
    LocalTag tag{};
    std::copy(mac.begin(), mac.end(), tag.begin());
    std::copy(address.begin(), address.end(), tag.begin() + 6);
    return tag;
}

Ipv4 LocalTagAddress(const LocalTag& tag) {
    return base::ByteView(tag).Array<4>(6);
}

Bytes MulticastSearchRequest(const LocalTag& tag) {
    return TaggedRequest(MulticastType::Search, tag, 1 + kLocalTagSize);
}

// A 28-byte head is followed by user name, separator and password. The length at 24 covers all
// three: a name of 5 and a password of 5 characters give 5 + 2 + 5 = 12, a request of 40 bytes,
// the separator at 33 and the password at 35.
Bytes MulticastPasswordRequest(const LocalTag& tag, const MulticastTarget& target,
                               std::string_view userName, std::string_view password) {
    const std::size_t textLength = userName.size() + kCredentialSeparator.size() + password.size();
    Bytes out = TaggedRequest(MulticastType::PasswordCheck, tag, 28 + textLength);
    PutTarget(out, target);
    out[21] = kPasswordCheckMarker;
    base::PutU32Le(out, 24, static_cast<uint32_t>(textLength));
    base::PutText(out, 28, userName);
    base::PutBytes(out, 28 + userName.size(), kCredentialSeparator);
    base::PutText(out, 28 + userName.size() + kCredentialSeparator.size(), password);
    return out;
}

Bytes MulticastSetAddressRequest(const LocalTag& tag, const MulticastTarget& target, int32_t mode,
                                 std::string_view mask, std::string_view gateway,
                                 std::string_view address) {
    Bytes out = TaggedRequest(MulticastType::SetAddress, tag, 60 + address.size());
    PutTarget(out, target);
    // Only the low byte of the mode is sent, so 257 goes out as 1.
    out[21] = static_cast<uint8_t>(mode & 0xFF);
    base::PutTextField(out, 24, kAddressTextField, mask);
    base::PutTextField(out, 40, kAddressTextField, gateway);
    base::PutU32Le(out, 56, static_cast<uint32_t>(address.size()));
    base::PutText(out, 60, address);
    return out;
}

Bytes MulticastWirelessRequest(const LocalTag& tag, const MulticastTarget& target) {
    // 21 bytes end exactly after the target address, 17 + 4.
    Bytes out = TaggedRequest(MulticastType::Wireless, tag, 21);
    PutTarget(out, target);
    return out;
}

bool IsReplyFor(std::span<const uint8_t> datagram, MulticastType type, const LocalTag& tag) {
    // The size is tested first, so that neither the type byte nor the tag is read past the end of
    // a short datagram.
    if (datagram.size() < 1 + kLocalTagSize || datagram[0] != static_cast<uint8_t>(type)) {
        return false;
    }
    return std::equal(tag.begin(), tag.end(), datagram.begin() + kTagOffset);
}

MulticastFind ReadSearchReply(std::span<const uint8_t> datagram) {
    const base::ByteView view(datagram);
    MulticastFind find;
    find.mac = view.Array<6>(11);
    find.address = view.Array<4>(17);
    find.webPort = view.U16Le(22);
    find.flagByte = view.U8(58);
    const int32_t announced = view.I32Le(68);
    // The length is signed. Testing it before the cast keeps a negative value from becoming a huge
    // size; zero or less leaves the name empty.
    if (announced > 0) {
        const std::span<const uint8_t> name = view.Slice(72, static_cast<std::size_t>(announced));
        find.name.assign(name.begin(), name.end());
    }
    // These two fields stay at fixed offsets however long the name is. They are kept as text and
    // turned into bytes in RecordFromMulticastFind.
    find.mask = view.Text(428, kAddressTextField);
    find.gateway = view.Text(444, kAddressTextField);
    return find;
}

bool PasswordAccepted(std::span<const uint8_t> datagram) {
    return base::ByteView(datagram).U8(28) == 1;
}

WirelessInfo ReadWirelessReply(std::span<const uint8_t> datagram) {
    const base::ByteView view(datagram);
    WirelessInfo info;
    info.address = view.Array<4>(17);
    info.status = view.U8(59);
    // The field is 33 bytes, room for a 32-byte network name and a terminator, and ends where
    // connectStatus begins: 60 + 33 = 93.
    info.ssid = view.Text(60, 33);
    info.connectStatus = view.U8(93);
    info.countryCode = view.U8(94);
    info.signalStrength = view.U8(95);
    info.channel = view.U8(96);
    info.security = view.U8(97);
    info.receivePackets = view.I32Le(98);
    info.transmitPackets = view.I32Le(102);
    return info;
}

// Starts from a zeroed record, so fields that a search reply does not supply remain 0. The
// device's address is written at three offsets, 12, 30 and 170, which must be kept equal.
DeviceRecord RecordFromMulticastFind(const MulticastFind& find, uint16_t localIndex) {
    DeviceRecord record{};
    base::PutU16Le(record, 0, kBuiltRecordMagic);
    base::PutBytes(record, 6, find.mac);
    base::PutBytes(record, 12, find.address);
    // The reply holds the port in 16 bits, while the record's field takes 32.
    base::PutU32Le(record, 18, find.webPort);
    base::PutBytes(record, 30, find.address);
    base::PutTextField(record, 38, 32, kUnknownText);
    base::PutTextField(record, 70, 32,
                       find.name.empty() ? std::string_view(kUnknownText) : find.name);
    base::PutU16Le(record, 166, localIndex);
    base::PutU16Le(record, 168, find.flagByte == 1 ? kBuiltFlagsC7C8 : kBuiltFlagsE7C8);
    base::PutBytes(record, 170, find.address);
    base::PutBytes(record, 174, AddressFromText(find.mask));
    base::PutBytes(record, 178, AddressFromText(find.gateway));
    SetRecordKeptWebPort(record, find.webPort);
    return record;
}

}  // namespace pv::discovery
