/*
 * Builds the request and data packets of a TFTP write as byte vectors and reads block numbers out
 * of acknowledgements, with the base helpers putting in and taking out the big-endian numbers.
 */
#include "pv/tftp/tftp_packets.h"

#include <algorithm>
#include <string_view>

#include "pv/base/byte_reader.h"
#include "pv/base/byte_writer.h"

namespace pv::tftp {

Bytes WriteRequest() {
    Bytes out;
    base::AppendU16Be(out, kOpWriteRequest);
    out.push_back(0);  // no file name: the camera knows what it is given
    constexpr std::string_view kMode = "octet";
    out.insert(out.end(), kMode.begin(), kMode.end());
    out.push_back(0);
    return out;
}

Bytes DataPacket(uint16_t block, std::span<const uint8_t> payload) {
    const std::size_t n = std::min(payload.size(), kBlockBytes);
    Bytes out;
    out.reserve(kDataHeaderBytes + n);
    base::AppendU16Be(out, kOpData);
    base::AppendU16Be(out, block);
    out.insert(out.end(), payload.begin(), payload.begin() + static_cast<std::ptrdiff_t>(n));
    return out;
}

std::optional<uint16_t> AckedBlock(std::span<const uint8_t> datagram) {
    const base::ByteView view(datagram);
    // The size test comes first, so the two 16-bit reads at offsets 0 and 2 stay inside the
    // datagram; 00 04 00 07 gives 7.
    if (datagram.size() < 4 || view.U16Be(0) != kOpAck) {
        return std::nullopt;
    }
    return view.U16Be(2);
}

}  // namespace pv::tftp
