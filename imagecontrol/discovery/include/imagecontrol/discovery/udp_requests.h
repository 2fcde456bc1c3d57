// The requests the control sends on UDP port 62976, one builder per opcode,
// and the readers of the replies' payloads. Pure functions: what goes on the
// wire is decided here and nowhere else.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "imagecontrol/discovery/address_text.h"
#include "imagecontrol/discovery/credential_scramble.h"
#include "imagecontrol/discovery/datagram_bytes.h"
#include "imagecontrol/discovery/discovery_header.h"

namespace pv::discovery {

// Reply lengths (header included).
inline constexpr std::size_t kRecordReplySize = 246;  // search, probe
inline constexpr std::size_t kStatusReplySize = 18;
inline constexpr std::size_t kChallengeReplySize = 98;
inline constexpr std::size_t kWordsReplySize = 32;  // clock, image settings
inline constexpr std::size_t kPageReplySize = 1044;
inline constexpr std::size_t kExtendedInfoSize = 530;

inline constexpr std::size_t kPageSize = 1024;
inline constexpr std::size_t kPageCount = 8;

// Seven little-endian words: the clock (second, minute, hour, day, month,
// date, year) or the image settings (resolution, compression, frame rate,
// brightness, contrast, hue, light frequency).
using SevenWords = std::array<uint16_t, 7>;

// Search: broadcast; MAC all FF, address 0, status 0.
Bytes SearchRequest(uint16_t sequence);
// Probe: unicast; as the search with status 0x7777.
Bytes ProbeRequest(uint16_t sequence);
// Set address: the new address in the header, then mask and gateway.
Bytes SetAddressRequest(uint16_t sequence, const MacAddress& mac, const Ipv4& newAddress,
                        const Ipv4& mask, const Ipv4& gateway);
// The 18-byte requests addressed to one camera: reset, factory reset,
// firmware download mode, read clock, read image settings, extended
// information, and the challenge (status 0 or 0x7777).
Bytes AddressedRequest(Opcode opcode, uint16_t sequence, const MacAddress& mac, const Ipv4& address,
                       uint16_t status = kStatusDone);
// Password check: 20 scrambled credential bytes after the header.
Bytes PasswordCheckRequest(uint16_t sequence, const MacAddress& mac, const Ipv4& address,
                           uint16_t status, const Credentials& scrambled);
// Set clock or set image settings: seven words after the header.
Bytes SevenWordsRequest(Opcode opcode, uint16_t sequence, const MacAddress& mac,
                        const Ipv4& address, const SevenWords& words);
// Read page: the page number 0..7 stands in the sequence field.
Bytes ReadPageRequest(uint8_t page, const MacAddress& mac, const Ipv4& address);
// Write page: page number in the sequence field; on page 7 byte 16 is the
// write mode (1 or 2, else 0) and, for mode 2, byte 17 the mode's value;
// the check word at 18 makes the page's word sum 0x55AA; the page at 20.
Bytes WritePageRequest(uint8_t page, const MacAddress& mac, const Ipv4& address, uint8_t writeMode,
                       uint8_t modeValue, std::span<const uint8_t> pageBytes);

// The 16-bit sum of the consecutive little-endian words of the bytes; an
// odd last byte adds its value. Modulo 65536.
uint16_t WordSum16(std::span<const uint8_t> bytes);
// The check word that makes WordSum16(page) + check = 0x55AA.
uint16_t PageCheckWord(std::span<const uint8_t> page);
// A page reply passes its check: a whole 1044-byte reply whose check word at
// 18 and the page at 20 sum to 0x55AA.
bool PageReplyPasses(std::span<const uint8_t> reply);

// Readers of reply payloads (fields beyond a short reply read as zero).
SevenWords ReadSevenWords(std::span<const uint8_t> reply);
ChallengeTable ReadChallengeTable(std::span<const uint8_t> reply);

// The firmware version field of a device record as the challenge compares
// it: "1.19 " makes the unicast challenge go out with status 0.
inline constexpr const char* kPlainChallengeFirmware = "1.19 ";

}  // namespace pv::discovery
