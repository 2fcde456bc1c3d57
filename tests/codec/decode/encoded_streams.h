// Streams for the decoder tests: MPEG-4 visual elementary streams made by
// ffmpeg from its built-in test sources, split into pictures, and a small
// MSB-first bit builder for hand-made headers.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pv::codec::ring_test {

// Encodes `frames` pictures of the lavfi `source` with ffmpeg's MPEG-4
// encoder and the given extra arguments; empty on failure.
std::vector<uint8_t> EncodeStream(const std::string& source, int frames, const std::string& args);

// The stream cut into pictures the way the viewer hands them over.
std::vector<std::vector<uint8_t>> SplitIntoPictures(std::span<const uint8_t> stream);

class BitBuilder {
public:
    void Put(uint32_t value, int bits) {
        for (int i = bits - 1; i >= 0; --i)
            PutBit(((value >> i) & 1U) != 0);
    }
    void PutBit(bool bit) {
        if (used_ == 0)
            bytes_.push_back(0);
        if (bit)
            bytes_.back() = static_cast<uint8_t>(bytes_.back() | (0x80U >> used_));
        used_ = (used_ + 1) & 7;
    }
    // MPEG-4 stuffing up to the next byte boundary: a 0 bit, then 1 bits.
    void Stuff() {
        PutBit(false);
        while (used_ != 0)
            PutBit(true);
    }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

// A video object and video object layer header with the given picture size
// in pixels and time resolution (fixed_vop_rate 0, simple object, progressive);
// square pixels, or an extended 12:11 pixel aspect ratio.
std::vector<uint8_t> LayerHeader(int width, int height, int timeResolution,
                                 bool extendedAspect = false);

}  // namespace pv::codec::ring_test
