// 24-bit pictures as a device-independent bitmap holds them: blue, green,
// red per pixel, rows of width x 3 bytes padded to a multiple of four, the
// bottom line of the picture first. The 40-byte information header that
// describes such a picture, and the BMP file that holds one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace pv::imagekit {

inline constexpr std::size_t kInfoHeaderSize = 40;
inline constexpr std::size_t kFileHeaderSize = 14;

// Bytes of one stored row of a 24-bit picture of `width` pixels.
constexpr std::size_t RowBytes(int width) {
    return (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
}

struct Picture24 {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // height rows of RowBytes(width), bottom line first

    bool empty() const { return width <= 0 || height <= 0; }
    std::size_t rowBytes() const { return RowBytes(width); }
    // A black picture of this size.
    static Picture24 Black(int width, int height);
};

// The information header: size 40, width, height (positive: rows bottom
// up), 1 plane, 24 bits per pixel, no compression, image size of the rows,
// the other fields 0.
std::vector<uint8_t> InfoHeader(int width, int height);
// The information header followed by the pixels: a packed bitmap.
std::vector<uint8_t> PackedBitmap(const Picture24& picture);
// A packed 24-bit bitmap read back; nothing when the header is not one of an
// uncompressed 24-bit bitmap or the pixels are fewer than it says.
std::optional<Picture24> ReadPackedBitmap(std::span<const uint8_t> bitmap);

// A picture of 32-bit pixels (blue, green, red, 0xFF in memory), top row
// first, rows width pixels apart.
struct Picture32 {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
};

// BMP pictures of more pixels than this are refused.
inline constexpr uint64_t kMaxBmpPixels = 32u << 20;

// A BMP file held in memory: uncompressed pictures of 1, 4 or 8 bits a pixel
// with a palette, and of 24 and 32 bits a pixel, stored bottom-up or
// top-down. Anything else, or a file that is shorter than its headers say,
// reads as nothing. The one reader of bitmap headers: ReadPackedBitmap
// reads its header the same way.
std::optional<Picture32> ReadBmp(std::span<const uint8_t> file);

// The BMP file: the 14-byte file header ("BM", file size, two reserved
// words 0, pixel offset 54), then the packed bitmap.
std::vector<uint8_t> BmpFile(const Picture24& picture);
// Writes the BMP file; false when it could not be written whole.
bool SaveBmp(const std::filesystem::path& path, const Picture24& picture);

}  // namespace pv::imagekit
