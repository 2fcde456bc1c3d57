/*
 * Acts as a camera that answers requests over UDP and can spoil its replies on demand. A responder
 * thread hands each datagram to Answer, which has Reply update the camera's state and build the
 * correct answer, then records the request and sends the reply as it is or altered by a fault. A
 * second responder may feed the same Answer, so mutex_ guards the state that both threads and the
 * getters use. Reply, Record and Header take no lock themselves and expect the caller to hold it.
 */
#include "discovery_camera.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

namespace pv::testkit {

namespace {

constexpr uint16_t kSearch = 0x0001;
constexpr uint16_t kSetAddress = 0x0003;
constexpr uint16_t kReset = 0x0004;
constexpr uint16_t kFactoryReset = 0x0005;
constexpr uint16_t kDownloadMode = 0x0006;
constexpr uint16_t kReadPage = 0x000B;
constexpr uint16_t kWritePage = 0x000C;
constexpr uint16_t kChallenge = 0x0012;
constexpr uint16_t kPasswordCheck = 0x0013;
constexpr uint16_t kSetClock = 0x001E;
constexpr uint16_t kReadClock = 0x001F;
constexpr uint16_t kSetImage = 0x0020;
constexpr uint16_t kReadImage = 0x0021;
constexpr uint16_t kExtendedInfo = 0xFFFF;
constexpr std::size_t kPage = 1024;

// The sequence and opcode at bytes 2 to 5 are big-endian, while the 16-bit fields from byte 16 on
// are little-endian. None of these helpers checks bounds, so callers test the size first.
uint16_t Be16(std::span<const uint8_t> b, std::size_t at) {
    return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}
void PutBe16(Bytes& b, std::size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v & 0xFF);
}
uint16_t Le16(std::span<const uint8_t> b, std::size_t at) {
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}
void PutLe16(Bytes& b, std::size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// A text that fills its field has no terminator, as some cameras send it.
void PutText(Bytes& b, std::size_t at, std::size_t field, const std::string& text) {
    std::memcpy(b.data() + at, text.data(), std::min(text.size(), field));
}
template <std::size_t N>
void PutArray(Bytes& b, std::size_t at, const std::array<uint8_t, N>& bytes) {
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
}
template <std::size_t N>
std::array<uint8_t, N> TakeArray(std::span<const uint8_t> b, std::size_t at) {
    std::array<uint8_t, N> out{};
    std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(at), N, out.begin());
    return out;
}

discovery::SevenWords TakeWords(std::span<const uint8_t> b) {
    discovery::SevenWords words{};
    // Words the request is too short for stay 0, and an odd last byte is ignored: a 22-byte
    // request fills words 0 and 1 and leaves the other five at 0.
    for (std::size_t i = 0; i < words.size() && 18 + 2 * i + 1 < b.size(); ++i) {
        words[i] = Le16(b, 18 + 2 * i);
    }
    return words;
}

}  // namespace

DiscoveryCamera::DiscoveryCamera(DiscoveryCameraConfig config)
    : config_(std::move(config)), pages_(8 * kPage, 0) {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        // Byte j of page k becomes (7j + k) mod 256, as 7 * 1024 is a multiple of 256. Page 0
        // starts with 0 and page 1 with 1, so a mixed-up page shows.
        pages_[i] = static_cast<uint8_t>(i * 7 + i / kPage);
    }
    const bool inNamespace = !config_.netns.empty();
    responder_ = std::make_unique<DatagramResponder>(
        config_.netns,
        [inNamespace] {
            return inNamespace ? BoundDatagramSocket(htonl(INADDR_ANY), 62976, true)
                               : BoundDatagramSocket(htonl(INADDR_LOOPBACK), 0, false);
        },
        [this](int socket, std::span<const uint8_t> request, const sockaddr_in& from) {
            Answer(socket, request, from);
        });
    // The kernel prefers a socket bound to the exact address for unicast, so these requests skip
    // the shared wildcard socket. The binding keeps the address given at construction; a later
    // set-address request changes only what the camera reports.
    if (inNamespace && config_.ownAddress) {
        uint32_t own = 0;
        std::memcpy(&own, config_.address.data(), sizeof own);  // network order
        ownAddressResponder_ = std::make_unique<DatagramResponder>(
            config_.netns, [own] { return BoundDatagramSocket(own, 62976, true); },
            [this](int socket, std::span<const uint8_t> request, const sockaddr_in& from) {
                Answer(socket, request, from);
            });
    }
}

DiscoveryCamera::~DiscoveryCamera() {
    // Resetting a responder joins its thread, so no Answer call is running when the state and the
    // log are destroyed.
    ownAddressResponder_.reset();
    responder_.reset();
}

uint16_t DiscoveryCamera::port() const {
    return responder_->port();
}

void DiscoveryCamera::InjectFault(KitFault fault, int count, bool followWithGood,
                                  std::optional<uint16_t> onlySequence) {
    log_.Inject({fault, followWithGood, onlySequence}, count);
}

Bytes DiscoveryCamera::IdentityRecord() const {
    std::lock_guard lock(mutex_);
    return Record(0);
}

Ipv4 DiscoveryCamera::address() const {
    std::lock_guard lock(mutex_);
    return config_.address;
}
Ipv4 DiscoveryCamera::mask() const {
    std::lock_guard lock(mutex_);
    return config_.mask;
}
Ipv4 DiscoveryCamera::gateway() const {
    std::lock_guard lock(mutex_);
    return config_.gateway;
}
Bytes DiscoveryCamera::configBlock() const {
    std::lock_guard lock(mutex_);
    return pages_;
}
void DiscoveryCamera::setConfigBlock(const Bytes& pages) {
    std::lock_guard lock(mutex_);
    pages_ = pages;
    // Short input is filled with zeros and long input cut, since the page requests index all 8192
    // bytes without a further check.
    pages_.resize(8 * kPage, 0);
}
discovery::SevenWords DiscoveryCamera::clock() const {
    std::lock_guard lock(mutex_);
    return clock_;
}
discovery::SevenWords DiscoveryCamera::imageSettings() const {
    std::lock_guard lock(mutex_);
    return imageSettings_;
}
int DiscoveryCamera::resets() const {
    std::lock_guard lock(mutex_);
    return resets_;
}
int DiscoveryCamera::factoryResets() const {
    std::lock_guard lock(mutex_);
    return factoryResets_;
}
std::pair<uint8_t, uint8_t> DiscoveryCamera::lastWriteMode() const {
    std::lock_guard lock(mutex_);
    return writeMode_;
}

void DiscoveryCamera::Answer(int socket, std::span<const uint8_t> request,
                             const sockaddr_in& from) {
    Bytes reply;
    Bytes stale;
    {
        // The lock covers only building the reply, not the sending. The previous reply is copied
        // before this one takes its place, and lastReply_ keeps the correct bytes even when a
        // fault alters what is sent.
        std::lock_guard lock(mutex_);
        reply = Reply(request);
        stale = lastReply_;
        if (!reply.empty()) {
            lastReply_ = reply;
        }
    }
    // A request too short to hold a sequence field is logged under sequence 0, and unanswered
    // requests are logged as well.
    const uint16_t sequence = request.size() >= 4 ? Be16(request, 2) : 0;
    const auto fault =
        log_.Record({Bytes(request.begin(), request.end()), from}, sequence, !reply.empty());
    if (reply.empty()) {
        return;
    }
    if (!fault) {
        SendDatagram(socket, reply, from);
        return;
    }
    Bytes bad = reply;
    switch (fault->kind) {
        case KitFault::Drop:
            bad.clear();
            break;
        case KitFault::WrongSequence:
            PutBe16(bad, 2, static_cast<uint16_t>(Be16(bad, 2) + 1));
            break;
        case KitFault::WrongMac:
            bad[11] ^= 0x01;
            break;
        case KitFault::Oversize:
            bad.resize(bad.size() + 64, 0xEE);
            break;
        case KitFault::BadCheck:
            // Replies of 18 bytes have no word at byte 18, so this fault sends them unchanged.
            if (bad.size() > 19) {
                PutLe16(bad, 18, static_cast<uint16_t>(Le16(bad, 18) + 1));
            }
            break;
        case KitFault::BadStatus:
            PutLe16(bad, 16, 5);
            break;
        case KitFault::Reorder:
            // Before any reply has been sent there is nothing stale to repeat, so a copy of this
            // reply with the preceding sequence number takes its place. Sequence 0 wraps to 65535.
            if (stale.empty()) {
                stale = reply;
                PutBe16(stale, 2, static_cast<uint16_t>(Be16(stale, 2) - 1));
            }
            SendDatagram(socket, stale, from);
            bad = reply;
            break;
    }
    if (!bad.empty()) {
        SendDatagram(socket, bad, from);
    }
    // A dropped reply can still be followed by the good one. Reorder is left out because it has
    // already sent the correct reply last.
    if (fault->followWithGood && fault->kind != KitFault::Reorder) {
        SendDatagram(socket, reply, from);
    }
}

// Starts a reply with its 18 common bytes; `size` must be at least 18. The rest is zero, so fields
// that callers don't set go out as 0 and short texts end in zeros.
Bytes DiscoveryCamera::Header(uint16_t sequence, uint16_t opcode, uint16_t status,
                              std::size_t size) const {
    Bytes b(size, 0);
    b[0] = 0xFD;
    b[1] = 0xFD;
    PutBe16(b, 2, sequence);
    PutBe16(b, 4, opcode);
    PutArray(b, 6, config_.mac);
    PutArray(b, 12, config_.address);
    PutLe16(b, 16, status);
    return b;
}

Bytes DiscoveryCamera::Record(uint16_t sequence) const {
    Bytes b = Header(sequence, kSearch, 2, 246);
    PutArray(b, 18, config_.hardwareVersion);
    PutArray(b, 22, config_.romVersion);
    PutArray(b, 26, config_.firmwareVersion);
    // The current address goes in here, at byte 170 and in the header, so after a set-address
    // request the next record shows the new one in all three places.
    PutArray(b, 30, config_.address);
    PutText(b, 38, 32, config_.model);
    PutText(b, 70, 32, config_.name);
    PutText(b, 102, 64, config_.location);
    PutLe16(b, 166, config_.devServerStatus);
    PutLe16(b, 168, config_.flags);
    PutArray(b, 170, config_.address);
    PutArray(b, 174, config_.mask);
    PutArray(b, 178, config_.gateway);
    PutLe16(b, 184, config_.wlanChannel);
    PutArray(b, 222, config_.mac);
    PutLe16(b, 228, config_.cameraWebPort);
    return b;
}

Bytes DiscoveryCamera::Reply(std::span<const uint8_t> request) {
    if (request.size() < 18 || request[0] != 0xFD || request[1] != 0xFD) {
        return {};
    }
    const uint16_t sequence = Be16(request, 2);
    const uint16_t opcode = Be16(request, 4);
    // Answered before the MAC is compared, so a searcher need not know which camera it will find.
    if (opcode == kSearch) {
        return Record(sequence);
    }
    if (TakeArray<6>(request, 6) != config_.mac) {
        return {};
    }
    switch (opcode) {
        case kSetAddress:
            if (request.size() < 26) {
                return {};
            }
            // The new address comes from the header's own address field and is stored before the
            // reply is built, so the acknowledgement already carries it.
            config_.address = TakeArray<4>(request, 12);
            config_.mask = TakeArray<4>(request, 18);
            config_.gateway = TakeArray<4>(request, 22);
            return Header(sequence, opcode, 0, 18);
        case kReset:
            ++resets_;
            return Header(sequence, opcode, 0, 18);
        case kFactoryReset:
            ++factoryResets_;
            return Header(sequence, opcode, 0, 18);
        case kDownloadMode:
            return Header(sequence, opcode, config_.downloadStatus, 18);
        case kReadPage: {
            // For page requests the sequence field is the page number, 0 to 7.
            if (sequence >= 8) {
                return {};
            }
            Bytes b = Header(sequence, opcode, 0, 20 + kPage);
            const std::span<const uint8_t> page(pages_.data() + sequence * kPage, kPage);
            std::copy(page.begin(), page.end(), b.begin() + 20);
            // The check word brings the page's word sum to 0x55AA modulo 65536. A sum of 0x6000
            // gives 0xF5AA, and 0x6000 + 0xF5AA = 0x155AA, which is 0x55AA in 16 bits.
            PutLe16(b, 18, static_cast<uint16_t>(0x55AA - discovery::WordSum16(page)));
            return b;
        }
        case kWritePage: {
            if (sequence >= 8 || request.size() != 20 + kPage) {
                return {};
            }
            const std::span<const uint8_t> page = request.subspan(20, kPage);
            const bool passes =
                static_cast<uint16_t>(discovery::WordSum16(page) + Le16(request, 18)) == 0x55AA;
            // A page that fails its check is left as it was and answered with status 1. Bytes 16
            // and 17 are kept only from an accepted page 7.
            if (passes) {
                std::copy(page.begin(), page.end(), pages_.begin() + sequence * kPage);
                if (sequence == 7) {
                    writeMode_ = {request[16], request[17]};
                }
            }
            return Header(sequence, opcode, passes ? 0 : 1, 18);
        }
        case kChallenge: {
            if (!config_.wantsPassword) {
                return Header(sequence, opcode, 0, 18);
            }
            // Status 0x0100 tells the client that a password is wanted; being little-endian, it
            // travels as the bytes 0 and 1. The table starts right after the header.
            Bytes b = Header(sequence, opcode, 0x0100, 98);
            PutArray(b, 18, config_.challenge);
            return b;
        }
        case kPasswordCheck: {
            if (request.size() < 38) {
                return {};
            }
            // The camera scrambles its own credentials with the same challenge and compares the 20
            // bytes, so the client's answer is never unscrambled.
            const discovery::Credentials expected = discovery::ScrambleCredentials(
                discovery::PackCredentials(config_.userName, config_.password), config_.challenge);
            const bool accepted = TakeArray<20>(request, 18) == expected;
            return Header(sequence, opcode, accepted ? 0 : 0x0100, 18);
        }
        // Both settings are seven words from byte 18 on, so they share this code, and the two read
        // requests return them in the same layout in 32 bytes (18 + 7 * 2).
        case kSetClock:
        case kSetImage:
            (opcode == kSetClock ? clock_ : imageSettings_) = TakeWords(request);
            return Header(sequence, opcode, 0, 18);
        case kReadClock:
        case kReadImage: {
            Bytes b = Header(sequence, opcode, 0, 32);
            const discovery::SevenWords& words = opcode == kReadClock ? clock_ : imageSettings_;
            for (std::size_t i = 0; i < words.size(); ++i) {
                PutLe16(b, 18 + 2 * i, words[i]);
            }
            return b;
        }
        case kExtendedInfo: {
            Bytes b = Header(sequence, opcode, 0, 530);
            b[19] = config_.secondVariant;
            b[20] = config_.deviceType;
            PutText(b, 149, 64, config_.firstText);
            PutText(b, 213, 64, config_.secondText);
            PutLe16(b, 279, config_.extendedWebPort);
            return b;
        }
        default:
            return {};
    }
}

std::size_t DiscoveryCamera::RequestsWithOpcode(uint16_t opcode, std::size_t from) const {
    const std::vector<KitRequest> requests = Requests();
    std::size_t count = 0;
    for (std::size_t i = from; i < requests.size(); ++i) {
        // Requests are logged whatever their length, so those too short to hold an opcode are
        // skipped. A `from` past the end gives 0.
        count += requests[i].bytes.size() >= 6 && Be16(requests[i].bytes, 4) == opcode;
    }
    return count;
}

}  // namespace pv::testkit
