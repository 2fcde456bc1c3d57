/*
 * Decodes an uncompressed bitmap from memory into opaque 32-bit pixels, top row first. ReadBmp
 * takes the header fields through Reader, then checks the format, the picture size, the palette
 * and the room for the rows before it allocates the output. The pixel loop reads rows without
 * bounds checks and relies on those earlier checks.
 */
#include "imagecontrol/media/bmp_reader.h"

#include <algorithm>
#include <iterator>

namespace pv::imagecontrol::media {

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr uint32_t kInfoHeaderBytes = 40;
constexpr uint32_t kUncompressed = 0;  // BI_RGB

// Little-endian reads that fail instead of reading past the end.
class Reader {
public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    std::optional<uint32_t> U32(std::size_t at) const {
        // Comparing `at` first keeps the subtraction from wrapping.
        if (at > bytes_.size() || bytes_.size() - at < 4) {
            return std::nullopt;
        }
        return static_cast<uint32_t>(bytes_[at]) | static_cast<uint32_t>(bytes_[at + 1]) << 8 |
               static_cast<uint32_t>(bytes_[at + 2]) << 16 |
               static_cast<uint32_t>(bytes_[at + 3]) << 24;
    }
    std::optional<uint16_t> U16(std::size_t at) const {
        if (at > bytes_.size() || bytes_.size() - at < 2) {
            return std::nullopt;
        }
        return static_cast<uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
    }

private:
    std::span<const uint8_t> bytes_;
};

}  // namespace

std::optional<OwnedPicture> ReadBmp(std::span<const uint8_t> file) {
    const Reader r(file);
    if (file.size() < kFileHeaderBytes || file[0] != 'B' || file[1] != 'M') {
        return std::nullopt;
    }
    const auto pixelOffset = r.U32(10);
    const auto infoSize = r.U32(14);
    const auto width = r.U32(18);
    const auto heightField = r.U32(22);
    const auto bitCount = r.U16(28);
    const auto compression = r.U32(30);
    const auto coloursUsed = r.U32(46);
    // Longer info headers pass too, since the fields read here lie within the first 40 bytes of
    // the header.
    if (!pixelOffset || !infoSize || !width || !heightField || !bitCount || !compression ||
        !coloursUsed || *infoSize < kInfoHeaderBytes || *compression != kUncompressed) {
        return std::nullopt;
    }
    const int32_t signedWidth = static_cast<int32_t>(*width);
    const int32_t signedHeight = static_cast<int32_t>(*heightField);
    const bool topDown = signedHeight < 0;
    // Widened before negation, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const int64_t height = topDown ? -static_cast<int64_t>(signedHeight) : signedHeight;
    if (signedWidth < 1 || height < 1 ||
        static_cast<uint64_t>(signedWidth) * static_cast<uint64_t>(height) >
            kMaxFilePicturePixels) {
        return std::nullopt;
    }
    const int bits = *bitCount;
    const bool indexed = bits == 1 || bits == 4 || bits == 8;
    if (!indexed && bits != 24 && bits != 32) {
        return std::nullopt;
    }
    // The palette of an indexed picture: blue, green, red, unused.
    uint32_t palette[256];
    // Indexes beyond the colours the file supplies come out opaque black instead of uninitialised.
    std::fill(std::begin(palette), std::end(palette), 0xFF000000u);
    if (indexed) {
        const uint32_t all = 1u << bits;
        // A count of 0 means the full palette for the depth; a larger count is cut to it, which
        // keeps the loop inside the array.
        const uint32_t colours = *coloursUsed == 0 ? all : std::min(*coloursUsed, all);
        const std::size_t paletteAt = kFileHeaderBytes + *infoSize;
        for (uint32_t i = 0; i < colours; ++i) {
            const auto entry = r.U32(paletteAt + 4 * i);
            if (!entry) {
                return std::nullopt;
            }
            palette[i] = *entry | 0xFF000000u;
        }
    }
    // Rows are padded to a multiple of four bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) /
    // 32 * 4 = 16 bytes. The depth and width checks above make this nonzero, as the division below
    // needs.
    const uint64_t rowBytes = (static_cast<uint64_t>(signedWidth) * bits + 31) / 32 * 4;
    // The offset is checked before it is subtracted, and dividing avoids an overflowing product.
    // The last row must have its padding too.
    if (*pixelOffset > file.size() ||
        (file.size() - *pixelOffset) / rowBytes < static_cast<uint64_t>(height)) {
        return std::nullopt;
    }
    OwnedPicture out;
    out.width = signedWidth;
    out.height = static_cast<int>(height);
    out.pixels.resize(static_cast<std::size_t>(signedWidth) * static_cast<std::size_t>(height));
    for (int64_t y = 0; y < height; ++y) {
        // In a bottom-up picture of 3 rows, output row 0 comes from stored row 2.
        const int64_t stored = topDown ? y : height - 1 - y;
        const uint8_t* row =
            file.data() + *pixelOffset + static_cast<std::size_t>(stored * rowBytes);
        uint32_t* to = out.pixels.data() + static_cast<std::size_t>(y) * signedWidth;
        for (int32_t x = 0; x < signedWidth; ++x) {
            if (indexed) {
                // Indexes fill each byte from its high bits down.
                const uint64_t bit = static_cast<uint64_t>(x) * bits;
                // At 4 bits, pixel 2 starts at bit 8 and shifts by 4 (the high half of byte 1);
                // pixel 3 starts at bit 12 and shifts by 0.
                const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
                to[x] = palette[(row[bit / 8] >> shift) & ((1u << bits) - 1)];
            } else {
                const uint8_t* p = row + static_cast<std::size_t>(x) * (bits / 8);
                // A 32-bit pixel's fourth byte is ignored, so the result is opaque whatever the
                // file holds there.
                to[x] = 0xFF000000u | static_cast<uint32_t>(p[2]) << 16 |
                        static_cast<uint32_t>(p[1]) << 8 | p[0];
            }
        }
    }
    return out;
}

}  // namespace pv::imagecontrol::media
