// The body of one video packet: the picture's bytes with spare zero bytes
// behind them. Allocated once per packet by the parser and shared, never
// copied, by whoever shows or records the picture.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "viewercontrol/protocol/stream_packet.h"

namespace pv::viewercontrol {

class VideoBody {
public:
    explicit VideoBody(std::size_t length) : bytes_(length + kVideoBodySpare, 0), length_(length) {}

    std::size_t length() const { return length_; }
    // The picture's bytes.
    std::span<const uint8_t> data() const { return {bytes_.data(), length_}; }
    std::span<uint8_t> writable() { return {bytes_.data(), length_}; }
    // The picture's bytes and the spare bytes behind them.
    std::span<const uint8_t> withSpare() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    std::size_t length_;
};

}  // namespace pv::viewercontrol
