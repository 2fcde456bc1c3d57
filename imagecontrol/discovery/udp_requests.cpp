/*
 * Builds the UDP requests sent to cameras and reads the parts of their replies that follow the
 * header. Each request starts as an encoded header, to which some add fields at fixed offsets.
 * Pages carry a check word that brings their 16-bit word sum to a fixed target: the write request
 * sets it and the reply test verifies it.
 */
#include "imagecontrol/discovery/udp_requests.h"

#include <algorithm>

namespace pv::discovery {

namespace {

constexpr uint16_t kPageSumTarget = 0x55AA;
constexpr std::size_t kCheckWordOffset = 18;
constexpr std::size_t kPayloadOffset = 20;
constexpr uint8_t kLastPage = 7;
constexpr uint8_t kModeWithValue = 2;

}  // namespace

Bytes SearchRequest(uint16_t sequence) {
    return EncodeHeader({sequence, Opcode::Search, kEveryMac, {}, kStatusDone});
}

// Differs from SearchRequest in the status field alone.
Bytes ProbeRequest(uint16_t sequence) {
    return EncodeHeader({sequence, Opcode::Search, kEveryMac, {}, kStatusUnicast});
}

Bytes SetAddressRequest(uint16_t sequence, const MacAddress& mac, const Ipv4& newAddress,
                        const Ipv4& mask, const Ipv4& gateway) {
    // The new address travels in the header's address field; the mask fills bytes 18 to 21 and the
    // gateway 22 to 25, which makes 26 bytes.
    Bytes out = EncodeHeader({sequence, Opcode::SetAddress, mac, newAddress, kStatusDone}, 26);
    base::PutBytes(out, 18, mask);
    base::PutBytes(out, 22, gateway);
    return out;
}

Bytes AddressedRequest(Opcode opcode, uint16_t sequence, const MacAddress& mac, const Ipv4& address,
                       uint16_t status) {
    return EncodeHeader({sequence, opcode, mac, address, status});
}

// The credentials are copied as they come, so the caller has to scramble them first.
Bytes PasswordCheckRequest(uint16_t sequence, const MacAddress& mac, const Ipv4& address,
                           uint16_t status, const Credentials& scrambled) {
    Bytes out = EncodeHeader({sequence, Opcode::PasswordCheck, mac, address, status},
                             kHeaderSize + kCredentialsSize);
    base::PutBytes(out, kHeaderSize, scrambled);
    return out;
}

Bytes SevenWordsRequest(Opcode opcode, uint16_t sequence, const MacAddress& mac,
                        const Ipv4& address, const SevenWords& words) {
    Bytes out = EncodeHeader({sequence, opcode, mac, address, kStatusDone}, kWordsReplySize);
    for (std::size_t i = 0; i < words.size(); ++i) {
        base::PutU16Le(out, kHeaderSize + 2 * i, words[i]);
    }
    return out;
}

Bytes ReadPageRequest(uint8_t page, const MacAddress& mac, const Ipv4& address) {
    // The page number takes the place of the sequence number, so page requests don't draw on the
    // sequence counter.
    return EncodeHeader({page, Opcode::ReadPage, mac, address, kStatusDone});
}

Bytes WritePageRequest(uint8_t page, const MacAddress& mac, const Ipv4& address, uint8_t writeMode,
                       uint8_t modeValue, std::span<const uint8_t> pageBytes) {
    Bytes out = EncodeHeader({page, Opcode::WritePage, mac, address, kStatusDone}, kPageReplySize);
    // Only the last page in mode 1 or 2 gets these two bytes; mode 1 stores 0 as its value. They
    // lie before the payload and so don't affect the check word.
    if (page == kLastPage && (writeMode == 1 || writeMode == kModeWithValue)) {
        out[16] = writeMode;
        out[17] = writeMode == kModeWithValue ? modeValue : 0;
    }
    const std::span<const uint8_t> payload = pageBytes.first(std::min(pageBytes.size(), kPageSize));
    base::PutBytes(out, kPayloadOffset, payload);
    // Has to follow the payload copy, because the sum is taken over the finished page area in the
    // packet, including any part that a short pageBytes left unfilled.
    base::PutU16Le(out, kCheckWordOffset,
                   PageCheckWord(std::span<const uint8_t>(out).subspan(kPayloadOffset, kPageSize)));
    return out;
}

// Adds little-endian words and keeps the low 16 bits; an odd last byte counts as a low byte. Bytes
// 01 02 03 give 0x0201 + 0x0003 = 0x0204.
uint16_t WordSum16(std::span<const uint8_t> bytes) {
    uint32_t sum = 0;
    std::size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        sum += static_cast<uint32_t>(bytes[i] | (bytes[i + 1] << 8));
    }
    if (i < bytes.size()) {
        sum += bytes[i];
    }
    return static_cast<uint16_t>(sum & 0xFFFF);
}

// The subtraction wraps at 16 bits: a sum of 0x6000 gives 0xF5AA, and adding the two gives
// 0x155AA, whose low 16 bits are 0x55AA.
uint16_t PageCheckWord(std::span<const uint8_t> page) {
    return static_cast<uint16_t>(kPageSumTarget - WordSum16(page));
}

bool PageReplyPasses(std::span<const uint8_t> reply) {
    if (reply.size() != kPageReplySize) {
        return false;
    }
    const uint16_t check = base::ByteView(reply).U16Le(kCheckWordOffset);
    const uint16_t sum = WordSum16(reply.subspan(kPayloadOffset, kPageSize));
    // The addition is done in int, so the cast is needed to drop the carry before comparing.
    return static_cast<uint16_t>(sum + check) == kPageSumTarget;
}

SevenWords ReadSevenWords(std::span<const uint8_t> reply) {
    const base::ByteView view(reply);
    SevenWords words{};
    for (std::size_t i = 0; i < words.size(); ++i) {
        words[i] = view.U16Le(kHeaderSize + 2 * i);
    }
    return words;
}

ChallengeTable ReadChallengeTable(std::span<const uint8_t> reply) {
    return base::ByteView(reply).Array<kChallengeTableSize>(kHeaderSize);
}

}  // namespace pv::discovery
