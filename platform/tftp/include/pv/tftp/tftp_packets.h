// The TFTP packets of a firmware write (octet mode), every number
// big-endian:
//
//   write request    opcode 2, an empty file name (one zero byte), "octet"
//                    and a zero byte: 9 bytes in all
//   data             opcode 3, block number (u16), 0 to 512 bytes of the file
//   acknowledgement  opcode 4, block number (u16)
//
// The camera takes the request and every data packet on port 69. Block
// numbers are 16 bits and wrap after 65535 to 0.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace pv::tftp {

using Bytes = std::vector<uint8_t>;

inline constexpr uint16_t kTftpPort = 69;
inline constexpr std::size_t kBlockBytes = 512;
inline constexpr std::size_t kDataHeaderBytes = 4;
// The largest reply the client reads; a longer datagram is "too long".
inline constexpr std::size_t kReplyBytes = 512;

enum Opcode : uint16_t {
    kOpWriteRequest = 2,
    kOpData = 3,
    kOpAck = 4,
    kOpError = 5,
};

Bytes WriteRequest();

// Opcode 3, the block number and at most 512 bytes of `payload` (more is
// cut off).
Bytes DataPacket(uint16_t block, std::span<const uint8_t> payload);

// The block number of an acknowledgement: opcode 4 with its block number;
// nullopt for anything else (another opcode, fewer than 4 bytes).
std::optional<uint16_t> AckedBlock(std::span<const uint8_t> datagram);

// The block after `block`, 0 after 65535.
constexpr uint16_t NextBlock(uint16_t block) {
    return static_cast<uint16_t>(block + 1U);
}

}  // namespace pv::tftp
