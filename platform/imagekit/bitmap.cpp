/*
 * Converts pictures to and from bitmap bytes. Writing is layered: PackedBitmap puts InfoHeader
 * before the pixels, BmpFile puts the file header before that, and SaveBmp hands the result to the
 * atomic file writer. Both readers get their header from ReadInfoFields and compare the sizes it
 * states with the bytes at hand before they allocate pixels. Picture24 keeps the stored row order
 * and padding, so its pixels are copied as one block, whereas ReadBmp rearranges every format it
 * accepts.
 */
#include "platform/imagekit/bitmap.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "pv/base/byte_reader.h"
#include "pv/base/byte_writer.h"
#include "pv/fs/atomic_file.h"

namespace pv::imagekit {

namespace {

constexpr uint16_t kBitsPerPixel = 24;
constexpr uint32_t kNoCompression = 0;
// The largest side a bitmap read back may have; larger ones are refused
// before anything is allocated.
constexpr int32_t kMaxSide = 16384;

// The fields of a bitmap's information header (40 bytes or a longer header
// that begins with the same fields) that the readers use.
struct InfoFields {
    uint32_t headerSize = 0;
    int32_t width = 0;
    int32_t height = 0;  // negative: rows stored top-down
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
};

// The header at `at`; nothing when its fields lie beyond the bytes or its
// size field is below the 40 bytes of an information header.
std::optional<InfoFields> ReadInfoFields(const base::ByteView& bytes, std::size_t at) {
    constexpr std::size_t kFieldsRead = 36;  // up to the colours used
    // The last field read starts at 32 and takes 4 bytes, hence 36. The full header length is not
    // checked here.
    if (!bytes.Holds(at, kFieldsRead)) {
        return std::nullopt;
    }
    InfoFields info;
    info.headerSize = bytes.U32Le(at);
    info.width = bytes.I32Le(at + 4);
    info.height = bytes.I32Le(at + 8);
    info.bitCount = bytes.U16Le(at + 14);
    info.compression = bytes.U32Le(at + 16);
    info.coloursUsed = bytes.U32Le(at + 32);
    // The older 12-byte header lays its fields out differently, so the values just read would be
    // meaningless for it.
    if (info.headerSize < kInfoHeaderSize) {
        return std::nullopt;
    }
    return info;
}

}  // namespace

Picture24 Picture24::Black(int width, int height) {
    Picture24 picture;
    // Negative sides become 0 before the size is computed, as the cast to an unsigned type would
    // make them huge. A 3 x 2 picture gets rows of 12 bytes, 24 in all.
    picture.width = std::max(width, 0);
    picture.height = std::max(height, 0);
    picture.pixels.assign(picture.rowBytes() * static_cast<std::size_t>(picture.height), 0);
    return picture;
}

std::vector<uint8_t> InfoHeader(int width, int height) {
    std::vector<uint8_t> header;
    header.reserve(kInfoHeaderSize);
    base::AppendU32Le(header, kInfoHeaderSize);
    base::AppendU32Le(header, static_cast<uint32_t>(width));
    base::AppendU32Le(header, static_cast<uint32_t>(height));
    base::AppendU16Le(header, 1);
    base::AppendU16Le(header, kBitsPerPixel);
    base::AppendU32Le(header, kNoCompression);
    // The padding counts too: a width of 5 gives rows of 16 bytes, so 2 rows make 32.
    base::AppendU32Le(header,
                      static_cast<uint32_t>(RowBytes(width) * static_cast<std::size_t>(height)));
    // The fields so far take 24 bytes; these four bring the header to 40.
    for (int i = 0; i < 4; ++i) {
        base::AppendU32Le(header, 0);  // resolution and colour table fields
    }
    return header;
}

std::vector<uint8_t> PackedBitmap(const Picture24& picture) {
    std::vector<uint8_t> bitmap = InfoHeader(picture.width, picture.height);
    bitmap.insert(bitmap.end(), picture.pixels.begin(), picture.pixels.end());
    return bitmap;
}

std::optional<Picture24> ReadPackedBitmap(std::span<const uint8_t> bitmap) {
    const std::optional<InfoFields> info = ReadInfoFields(base::ByteView(bitmap), 0);
    // ReadInfoFields is content with 36 bytes, so the full 40 are required here. The header size
    // must also lie within the data, or the subtraction further down would wrap.
    if (bitmap.size() < kInfoHeaderSize || !info || info->headerSize > bitmap.size()) {
        return std::nullopt;
    }
    const int32_t width = info->width;
    const int32_t height = info->height;
    // A negative height means top-down rows, which Picture24 cannot express, so it is refused.
    // With both sides at most 16384, the pixel bytes stay at or below 805306368, which fits 32
    // bits.
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        info->bitCount != kBitsPerPixel || info->compression != kNoCompression) {
        return std::nullopt;
    }
    const std::size_t offset = info->headerSize;
    const std::size_t bytes = RowBytes(width) * static_cast<std::size_t>(height);
    // Bytes beyond the last row are allowed and ignored.
    if (bitmap.size() - offset < bytes) {
        return std::nullopt;
    }
    Picture24 picture;
    picture.width = width;
    picture.height = height;
    picture.pixels.assign(bitmap.begin() + static_cast<std::ptrdiff_t>(offset),
                          bitmap.begin() + static_cast<std::ptrdiff_t>(offset + bytes));
    return picture;
}

std::optional<Picture32> ReadBmp(std::span<const uint8_t> file) {
    const base::ByteView bytes(file);
    if (file.size() < kFileHeaderSize || file[0] != 'B' || file[1] != 'M') {
        return std::nullopt;
    }
    const uint32_t pixelOffset = bytes.U32Le(10);
    const std::optional<InfoFields> info = ReadInfoFields(bytes, kFileHeaderSize);
    if (!info || info->compression != kNoCompression) {
        return std::nullopt;
    }
    const int32_t width = info->width;
    const bool topDown = info->height < 0;
    // The value is widened before the sign changes, because the lowest 32-bit number has no
    // positive counterpart in 32 bits.
    const int64_t height = topDown ? -static_cast<int64_t>(info->height) : info->height;
    // The product is formed in 64 bits, so it cannot wrap past the limit: 8192 x 4096 is exactly
    // 33554432 pixels and still passes.
    if (width < 1 || height < 1 ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxBmpPixels) {
        return std::nullopt;
    }
    const int bits = info->bitCount;
    const bool indexed = bits == 1 || bits == 4 || bits == 8;
    if (!indexed && bits != 24 && bits != 32) {
        return std::nullopt;
    }
    // The palette of an indexed picture: blue, green, red, unused.
    uint32_t palette[256];
    // An index beyond the stored colours finds opaque black here instead of an unset value.
    std::fill(std::begin(palette), std::end(palette), 0xFF000000u);
    if (indexed) {
        const uint32_t all = 1u << bits;
        // Zero means a full palette, and a count above what an index can reach is cut: at 4 bits,
        // both 0 and 300 give 16.
        const uint32_t colours = info->coloursUsed == 0 ? all : std::min(info->coloursUsed, all);
        // The palette follows the header by its stated length, so longer headers are stepped over.
        const std::size_t paletteAt = kFileHeaderSize + info->headerSize;
        if (!bytes.Holds(paletteAt, 4 * static_cast<std::size_t>(colours))) {
            return std::nullopt;
        }
        for (uint32_t i = 0; i < colours; ++i) {
            palette[i] = bytes.U32Le(paletteAt + 4 * i) | 0xFF000000u;
        }
    }
    // Rows are rounded up to whole 32-bit units: 33 pixels at 1 bit need 33 bits, so 8 bytes.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    // The offset is tested first so that the subtraction cannot wrap. Dividing avoids a large
    // product, and a row has at least 4 bytes because the width is at least 1.
    if (pixelOffset > file.size() ||
        (file.size() - pixelOffset) / rowBytes < static_cast<uint64_t>(height)) {
        return std::nullopt;
    }
    Picture32 out;
    out.width = width;
    out.height = static_cast<int>(height);
    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int64_t y = 0; y < height; ++y) {
        // In a bottom-up file of 3 rows, output row 0 comes from stored row 2.
        const int64_t stored = topDown ? y : height - 1 - y;
        const uint8_t* row =
            file.data() + pixelOffset + static_cast<std::size_t>(stored * rowBytes);
        uint32_t* to = out.pixels.data() + static_cast<std::size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
            if (indexed) {
                // Indexes fill each byte from its high bits down.
                const uint64_t bit = static_cast<uint64_t>(x) * bits;
                // At 4 bits, pixel 2 starts at bit 8 and is shifted by 4, the high half of byte 1;
                // pixel 3 starts at bit 12 and is shifted by 0, the low half.
                const unsigned shift = 8 - bits - static_cast<unsigned>(bit % 8);
                to[x] = palette[(row[bit / 8] >> shift) & ((1u << bits) - 1)];
            } else {
                // The step is 3 or 4 bytes; the fourth byte of a 32-bit pixel is ignored and the
                // result made opaque.
                const uint8_t* p = row + static_cast<std::size_t>(x) * (bits / 8);
                to[x] = 0xFF000000u | static_cast<uint32_t>(p[2]) << 16 |
                        static_cast<uint32_t>(p[1]) << 8 | p[0];
            }
        }
    }
    return out;
}

std::vector<uint8_t> BmpFile(const Picture24& picture) {
    const std::size_t offset = kFileHeaderSize + kInfoHeaderSize;
    std::vector<uint8_t> file;
    file.reserve(offset + picture.pixels.size());
    file.push_back('B');
    file.push_back('M');
    base::AppendU32Le(file, static_cast<uint32_t>(offset + picture.pixels.size()));
    base::AppendU16Le(file, 0);
    base::AppendU16Le(file, 0);
    base::AppendU32Le(file, static_cast<uint32_t>(offset));
    const std::vector<uint8_t> bitmap = PackedBitmap(picture);
    file.insert(file.end(), bitmap.begin(), bitmap.end());
    return file;
}

bool SaveBmp(const std::filesystem::path& path, const Picture24& picture) {
    // An empty picture is refused before the path is touched, so an existing file stays.
    if (picture.empty()) {
        return false;
    }
    const std::vector<uint8_t> file = BmpFile(picture);
    return static_cast<bool>(pv::fs::WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size())));
}

}  // namespace pv::imagekit
