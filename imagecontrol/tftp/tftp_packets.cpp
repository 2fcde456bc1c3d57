/*
 * Builds the write request and data packets of a TFTP upload and reads the block number out of
 * acknowledgements, with 16-bit fields high byte first.
 */
#include "imagecontrol/tftp/tftp_packets.h"

#include <algorithm>
#include <string_view>

namespace pv::tftp {

namespace {

void PutU16(Bytes& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

uint16_t U16At(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>((bytes[at] << 8) | bytes[at + 1]);
}

}  // namespace

Bytes WriteRequest() {
    Bytes out;
    PutU16(out, kOpWriteRequest);
    out.push_back(0);  // no file name: the camera knows what it is given
    constexpr std::string_view kMode = "octet";
    out.insert(out.end(), kMode.begin(), kMode.end());
    out.push_back(0);
    return out;
}

Bytes DataPacket(uint16_t block, std::span<const uint8_t> payload) {
    // A longer payload is cut to one block, so the caller must send the rest itself; an empty one
    // gives a bare header.
    const std::size_t n = std::min(payload.size(), kBlockBytes);
    Bytes out;
    out.reserve(kDataHeaderBytes + n);
    PutU16(out, kOpData);
    PutU16(out, block);
    out.insert(out.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

std::optional<uint16_t> AckedBlock(std::span<const uint8_t> datagram) {
    // The length test comes first because U16At checks no bounds; bytes past the fourth are
    // ignored.
    if (datagram.size() < 4 || U16At(datagram, 0) != kOpAck) {
        return std::nullopt;
    }
    return U16At(datagram, 2);
}

}  // namespace pv::tftp
