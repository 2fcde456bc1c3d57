/*
 * Plays a camera on a multicast group by turning request datagrams into replies laid out at fixed
 * byte offsets. The responder hands each datagram to Answer, which has Reply build the answer
 * under the mutex, records the request after releasing it, and then sends the reply, a damaged
 * copy from Faulty, or both. A set-address request rewrites the stored configuration, so later
 * search replies and the getters show the new values. One socket receives and a second one,
 * sender_, sends, and both are opened by the callback given to the responder.
 */
#include "multicast_camera.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace pv::testkit {

namespace {

using discovery::Bytes;

// The last field of a search reply is the gateway text at 444, 16 bytes wide, which gives 460.
constexpr std::size_t kSearchReplySize = 460;
constexpr std::size_t kWirelessReplySize = 130;

// Lowest byte first: 5000 is 0x1388, so the bytes written are 88 13 00 00. The caller must have
// sized the buffer to at least at + 4.
void PutLe32(Bytes& b, std::size_t at, uint32_t v) {
    for (std::size_t i = 0; i < 4; ++i) {
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
}
uint32_t Le32(std::span<const uint8_t> b, std::size_t at) {
    uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        v |= static_cast<uint32_t>(b[at + i]) << (8 * i);
    }
    return v;
}
void PutBytes(Bytes& b, std::size_t at, std::span<const uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}
void PutString(Bytes& b, std::size_t at, std::string_view text) {
    std::copy(text.begin(), text.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}
// Stops at the first zero byte or at the end of the field, so a field without a terminator yields
// all its bytes. The caller must make sure that at + field lies inside the data.
std::string FieldText(std::span<const uint8_t> b, std::size_t at, std::size_t field) {
    const auto begin = b.begin() + static_cast<std::ptrdiff_t>(at);
    const auto end = std::find(begin, begin + static_cast<std::ptrdiff_t>(field), uint8_t{0});
    return std::string(begin, end);
}
in_addr InAddr(const std::string& dotted) {
    in_addr a{};
    ::inet_pton(AF_INET, dotted.c_str(), &a);
    return a;
}

}  // namespace

MulticastCamera::MulticastCamera(MulticastCameraConfig config) : config_(std::move(config)) {
    if (config_.netns.empty()) {
        throw std::runtime_error("multicast kit camera: runs only inside a namespace pair");
    }
    // A socket belongs to the network namespace of the thread that creates it, so both sockets are
    // created together in this callback.
    responder_ = std::make_unique<DatagramResponder>(
        config_.netns,
        [this]() -> int {
            const in_addr local = InAddr(config_.localAddress);
            // The receiving socket joins the same group the replies go to. With loopback left on,
            // the camera's own replies would come back to it and be recorded as requests.
            const unsigned char loopOff = 0;
            sender_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (sender_ < 0 ||
                ::setsockopt(sender_, IPPROTO_IP, IP_MULTICAST_IF, &local, sizeof local) != 0 ||
                ::setsockopt(sender_, IPPROTO_IP, IP_MULTICAST_LOOP, &loopOff, sizeof loopOff) !=
                    0) {
                return -1;
            }
            const in_addr group = InAddr("224.0.0.1");
            const int fd = BoundDatagramSocket(group.s_addr, config_.port, true);
            ip_mreq membership{};
            membership.imr_multiaddr = group;
            membership.imr_interface = local;
            if (fd >= 0 && ::setsockopt(fd, IPPROTO_IP, IP_ADD_MEMBERSHIP, &membership,
                                        sizeof membership) != 0) {
                ::close(fd);
                return -1;
            }
            return fd;
        },
        [this](int, std::span<const uint8_t> request, const sockaddr_in& from) {
            Answer(request, from);
        });
}

MulticastCamera::~MulticastCamera() {
    // The responder's handler sends through sender_, so the responder has to go before that
    // descriptor is closed.
    responder_.reset();
    if (sender_ >= 0) {
        ::close(sender_);
    }
}

void MulticastCamera::InjectFault(MulticastFault fault, int count, bool followWithGood) {
    log_.Inject({fault, followWithGood, std::nullopt}, count);
}

// Each getter locks separately, so calling several in a row is not one snapshot: a set-address
// request may be applied in between.
discovery::Ipv4 MulticastCamera::address() const {
    std::lock_guard lock(mutex_);
    return config_.address;
}
std::string MulticastCamera::maskText() const {
    std::lock_guard lock(mutex_);
    return config_.maskText;
}
std::string MulticastCamera::gatewayText() const {
    std::lock_guard lock(mutex_);
    return config_.gatewayText;
}
int32_t MulticastCamera::lastMode() const {
    std::lock_guard lock(mutex_);
    return lastMode_;
}

void MulticastCamera::SendToGroup(const Bytes& bytes) const {
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(config_.port);
    group.sin_addr = InAddr("224.0.0.1");
    SendDatagram(sender_, bytes, group);
}

void MulticastCamera::Answer(std::span<const uint8_t> request, const sockaddr_in& from) {
    Bytes reply;
    {
        // Reply both reads and changes the configuration, so it runs entirely under the lock that
        // the getters take.
        std::lock_guard lock(mutex_);
        reply = Reply(request);
    }
    // Unanswered requests are recorded too. By now Reply has already applied a set-address
    // request, so a fault that drops or damages the confirmation does not undo the new address.
    const auto fault =
        log_.Record({Bytes(request.begin(), request.end()), from}, 0, !reply.empty());
    if (reply.empty()) {
        return;
    }
    if (!fault) {
        SendToGroup(reply);
        return;
    }
    const Bytes bad = Faulty(reply, fault->kind);
    if (!bad.empty()) {
        SendToGroup(bad);
    }
    // The intact reply goes out after the damaged one, and also after Drop, where it is the only
    // datagram sent.
    if (fault->followWithGood) {
        SendToGroup(reply);
    }
}

// Works on a copy, so the caller can still send the good reply. The shortest reply Reply builds
// has 29 bytes, so the fixed indexes 0 and 10 exist in each one. A fault meant for a particular
// reply type returns other types unchanged.
Bytes MulticastCamera::Faulty(const Bytes& reply, MulticastFault fault) const {
    Bytes bad = reply;
    switch (fault) {
        case MulticastFault::Drop:
            return {};
        case MulticastFault::WrongTag:
            // The tag occupies bytes 1 to 10, so this flips one bit in its last byte.
            bad[10] ^= 0x01;
            return bad;
        case MulticastFault::WrongType:
            bad[0] = static_cast<uint8_t>(bad[0] + 1);
            return bad;
        case MulticastFault::NameLengthOverrun:
            if (bad[0] == 7) {
                PutLe32(bad, 68, 5000);
                // The name starts at 72, so 92 leaves 20 of the 5000 announced bytes.
                bad.resize(92);
            }
            return bad;
        case MulticastFault::UnterminatedTexts:
            if (bad[0] == 7) {
                const std::string longName(40, 'N');
                std::fill(bad.begin() + 72, bad.begin() + 428, uint8_t{0});
                PutLe32(bad, 68, static_cast<uint32_t>(longName.size()));
                PutString(bad, 72, longName);
                // Both texts are exactly 16 characters long and so cover their fields, 428 to 443
                // and 444 to 459, to the last byte.
                PutString(bad, 428, "255.255.255.0###");
                PutString(bad, 444, "10.213.1.254####");
            } else if (bad[0] == 9) {
                // The field runs from 60 to 92. 33 characters also overwrite the zero that a
                // normal reply, limited to 32, leaves at 92.
                PutString(bad, 60, std::string(33, 'S'));
            }
            return bad;
        case MulticastFault::Oversize:
            bad.resize(4000, 0xEE);
            return bad;
        case MulticastFault::Short:
            bad.resize(11);
            return bad;
    }
    return bad;
}

// Returns an empty buffer for anything that gets no answer, which Answer takes as silence. The
// caller must hold mutex_.
Bytes MulticastCamera::Reply(std::span<const uint8_t> request) {
    if (request.size() < 11) {
        return {};
    }
    const uint8_t type = request[0];
    const std::span<const uint8_t> tag = request.subspan(1, 10);
    if (type == 1) {
        Bytes b(kSearchReplySize, 0);
        b[0] = 7;
        PutBytes(b, 1, tag);
        PutBytes(b, 11, config_.mac);
        PutBytes(b, 17, config_.address);
        // Low byte first: port 8081 is 0x1F91, so 0x91 goes to 22 and 0x1F to 23.
        b[22] = static_cast<uint8_t>(config_.webPort & 0xFF);
        b[23] = static_cast<uint8_t>(config_.webPort >> 8);
        b[58] = config_.flagByte;
        // The name has room from 72 up to the mask text at 428, which is 356 bytes. It may fill
        // all of them, so its length is sent separately at 68.
        const std::string name = config_.name.substr(0, 356);
        PutLe32(b, 68, static_cast<uint32_t>(name.size()));
        PutString(b, 72, name);
        // Cutting at 15 characters keeps the last byte of the 16-byte field zero as terminator.
        PutString(b, 428, config_.maskText.substr(0, 15));
        PutString(b, 444, config_.gatewayText.substr(0, 15));
        return b;
    }
    // The search has been answered above without a MAC, since a searcher does not know it yet.
    // From here on, bytes 11 to 16 must match this camera.
    if (request.size() < 21 ||
        !std::equal(config_.mac.begin(), config_.mac.end(), request.begin() + 11)) {
        return {};
    }
    if (type == 3 && request.size() >= 28) {
        const std::size_t length = Le32(request, 24);
        // The announced text length must account for the whole datagram, so both a truncated and a
        // padded request go unanswered.
        if (request.size() != 28 + length) {
            return {};
        }
        const std::string text(request.begin() + 28, request.end());
        const std::string expected = config_.userName + "\x55\xAA" + config_.password;
        Bytes b(29, 0);
        b[0] = 4;
        PutBytes(b, 1, tag);
        // A mismatch is still answered, with 0 in this byte.
        b[28] = text == expected ? 1 : 0;
        return b;
    }
    if (type == 5 && request.size() >= 60) {
        const std::size_t length = Le32(request, 56);
        if (request.size() != 60 + length) {
            return {};
        }
        const std::string addressText(request.begin() + 60, request.end());
        in_addr parsed{};
        // Text that does not parse keeps the old address, while the mask, gateway and mode below
        // are still taken over. The parsed value is in network order, so its first byte is the
        // first number of the dotted text.
        if (::inet_pton(AF_INET, addressText.c_str(), &parsed) == 1) {
            std::memcpy(config_.address.data(), &parsed, 4);
        }
        config_.maskText = FieldText(request, 24, 16);
        config_.gatewayText = FieldText(request, 40, 16);
        lastMode_ = request[21];
        Bytes b(64, 0);
        b[0] = 6;
        PutBytes(b, 1, tag);
        return b;
    }
    if (type == 8) {
        const discovery::WirelessInfo& w = config_.wireless;
        Bytes b(kWirelessReplySize, 0);
        b[0] = 9;
        PutBytes(b, 1, tag);
        PutBytes(b, 11, config_.mac);
        PutBytes(b, 17, w.address);
        b[59] = w.status;
        PutString(b, 60, w.ssid.substr(0, 32));
        b[93] = w.connectStatus;
        b[94] = w.countryCode;
        b[95] = w.signalStrength;
        b[96] = w.channel;
        b[97] = w.security;
        PutLe32(b, 98, static_cast<uint32_t>(w.receivePackets));
        PutLe32(b, 102, static_cast<uint32_t>(w.transmitPackets));
        // The name starts at 122 of 130 bytes, which leaves room for 8: "Kit multicast camera" is
        // sent as "Kit mult".
        const std::string name = config_.name.substr(0, 8);
        PutLe32(b, 114, static_cast<uint32_t>(name.size()));
        PutString(b, 122, name);
        return b;
    }
    return {};
}

}  // namespace pv::testkit
