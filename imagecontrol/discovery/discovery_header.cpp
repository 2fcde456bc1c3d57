/*
 * Converts the datagram header between its struct and its wire bytes. Sequence and opcode are
 * big-endian but status is little-endian, and both functions must keep the same offsets.
 */
#include "imagecontrol/discovery/discovery_header.h"

#include <algorithm>

namespace pv::discovery {

Bytes EncodeHeader(const DiscoveryHeader& header, std::size_t size) {
    // Even size 0 yields a whole header, so the fixed writes below fit; bytes after the header are
    // zero.
    Bytes out(std::max(size, kHeaderSize), 0);
    out[0] = kMagicByte;
    out[1] = kMagicByte;
    base::PutU16Be(out, 2, header.sequence);
    base::PutU16Be(out, 4, static_cast<uint16_t>(header.opcode));
    base::PutBytes(out, 6, header.mac);
    base::PutBytes(out, 12, header.address);
    base::PutU16Le(out, 16, header.status);
    return out;
}

// Only the length is tested here; comparing the fields with the request is left to the caller.
std::optional<DiscoveryHeader> DecodeHeader(std::span<const uint8_t> datagram) {
    if (datagram.size() < kHeaderSize) {
        return std::nullopt;
    }
    const base::ByteView view(datagram);
    DiscoveryHeader header;
    header.sequence = view.U16Be(2);
    header.opcode = static_cast<Opcode>(view.U16Be(4));
    header.mac = view.Array<6>(6);
    header.address = view.Array<4>(12);
    header.status = view.U16Le(16);
    return header;
}

}  // namespace pv::discovery
