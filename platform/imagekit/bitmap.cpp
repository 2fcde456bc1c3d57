#include "platform/imagekit/bitmap.h"

#include <algorithm>
#include <string_view>

#include "pv/fs/atomic_file.h"

namespace pv::imagekit {

namespace {

constexpr uint16_t kBitsPerPixel = 24;
constexpr uint32_t kNoCompression = 0;
// The largest side a bitmap read back may have; larger ones are refused
// before anything is allocated.
constexpr int32_t kMaxSide = 16384;

void PutU16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<uint8_t>(value >> shift));
    }
}

uint32_t GetU32(std::span<const uint8_t> bytes, std::size_t at) {
    return uint32_t(bytes[at]) | (uint32_t(bytes[at + 1]) << 8) | (uint32_t(bytes[at + 2]) << 16) |
           (uint32_t(bytes[at + 3]) << 24);
}

uint16_t GetU16(std::span<const uint8_t> bytes, std::size_t at) {
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

Picture24 Picture24::Black(int width, int height) {
    Picture24 picture;
    picture.width = std::max(width, 0);
    picture.height = std::max(height, 0);
    picture.pixels.assign(picture.rowBytes() * static_cast<std::size_t>(picture.height), 0);
    return picture;
}

std::vector<uint8_t> InfoHeader(int width, int height) {
    std::vector<uint8_t> header;
    header.reserve(kInfoHeaderSize);
    PutU32(header, kInfoHeaderSize);
    PutU32(header, static_cast<uint32_t>(width));
    PutU32(header, static_cast<uint32_t>(height));
    PutU16(header, 1);
    PutU16(header, kBitsPerPixel);
    PutU32(header, kNoCompression);
    PutU32(header, static_cast<uint32_t>(RowBytes(width) * static_cast<std::size_t>(height)));
    for (int i = 0; i < 4; ++i) {
        PutU32(header, 0);  // resolution and colour table fields
    }
    return header;
}

std::vector<uint8_t> PackedBitmap(const Picture24& picture) {
    std::vector<uint8_t> bitmap = InfoHeader(picture.width, picture.height);
    bitmap.insert(bitmap.end(), picture.pixels.begin(), picture.pixels.end());
    return bitmap;
}

std::optional<Picture24> ReadPackedBitmap(std::span<const uint8_t> bitmap) {
    if (bitmap.size() < kInfoHeaderSize || GetU32(bitmap, 0) < kInfoHeaderSize ||
        GetU32(bitmap, 0) > bitmap.size()) {
        return std::nullopt;
    }
    const auto width = static_cast<int32_t>(GetU32(bitmap, 4));
    const auto height = static_cast<int32_t>(GetU32(bitmap, 8));
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        GetU16(bitmap, 14) != kBitsPerPixel || GetU32(bitmap, 16) != kNoCompression) {
        return std::nullopt;
    }
    const std::size_t offset = GetU32(bitmap, 0);
    const std::size_t bytes = RowBytes(width) * static_cast<std::size_t>(height);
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

std::vector<uint8_t> BmpFile(const Picture24& picture) {
    const std::size_t offset = kFileHeaderSize + kInfoHeaderSize;
    std::vector<uint8_t> file;
    file.reserve(offset + picture.pixels.size());
    file.push_back('B');
    file.push_back('M');
    PutU32(file, static_cast<uint32_t>(offset + picture.pixels.size()));
    PutU16(file, 0);
    PutU16(file, 0);
    PutU32(file, static_cast<uint32_t>(offset));
    const std::vector<uint8_t> bitmap = PackedBitmap(picture);
    file.insert(file.end(), bitmap.begin(), bitmap.end());
    return file;
}

bool SaveBmp(const std::filesystem::path& path, const Picture24& picture) {
    if (picture.empty()) {
        return false;
    }
    const std::vector<uint8_t> file = BmpFile(picture);
    return static_cast<bool>(pv::fs::WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size())));
}

}  // namespace pv::imagekit
