/*
 * Replaces a picture file with a resized JPEG of itself. ResizeImageFile checks the request, loads
 * the whole file, decodes it by the type the caller names, resamples and encodes it, and writes
 * only as the last step. Each stage hands its result on in memory, and any failure returns false
 * before the stages after it run.
 */
#include "imagecontrol/media/image_file_resize.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "imagecontrol/media/jpeg_writer.h"
#include "imagecontrol/media/picture_resize.h"
#include "platform/imagekit/bitmap.h"
#include "platform/imagekit/jpeg_decoder.h"
#include "pv/fs/atomic_file.h"

namespace pv::imagecontrol::media {

namespace {

// Source files larger than this are not read.
constexpr std::uintmax_t kMaxSourceBytes = 128u << 20;
// Pictures of more pixels than this are refused.
constexpr uint64_t kMaxFilePicturePixels = imagekit::kMaxBmpPixels;

std::optional<std::vector<uint8_t>> ReadWhole(const std::filesystem::path& file) {
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    // The limit is applied before the buffer is allocated.
    if (error || size > kMaxSourceBytes) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
    // This one test also covers a file that could not be opened and one that shrank after its size
    // was taken.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<OwnedPicture> ReadJpeg(std::span<const uint8_t> file) {
    imagekit::JpegDecoder decoder;
    imagekit::JpegInfo info;
    // The size in the header is checked before memory is set aside for the pixels.
    if (!decoder.ReadInfo(file, info) || info.width < 1 || info.height < 1 ||
        static_cast<uint64_t>(info.width) * static_cast<uint64_t>(info.height) >
            kMaxFilePicturePixels) {
        return std::nullopt;
    }
    OwnedPicture picture;
    picture.pixels.resize(static_cast<std::size_t>(info.width) * info.height);
    const imagekit::DecodeResult r = decoder.Decode(file, 8, picture.pixels, info.width);
    if (r.status != imagekit::DecodeStatus::Ok) {
        return std::nullopt;
    }
    picture.width = r.width;
    picture.height = r.height;
    return picture;
}

// Moves the pixels out of the imagekit result instead of copying them. bmp_reader.h declares a
// function of the same name and signature, so including it here would make the call in
// ResizeImageFile ambiguous.
std::optional<OwnedPicture> ReadBmp(std::span<const uint8_t> file) {
    std::optional<imagekit::Picture32> read = imagekit::ReadBmp(file);
    if (!read) {
        return std::nullopt;
    }
    OwnedPicture picture;
    picture.pixels = std::move(read->pixels);
    picture.width = read->width;
    picture.height = read->height;
    return picture;
}

}  // namespace

bool ResizeImageFile(const std::filesystem::path& file, int32_t sourceType, int32_t width,
                     int32_t height) {
    // The type is matched against the two known values here, so the choice below can treat
    // anything but JPEG as a bitmap.
    if ((sourceType != kSourceJpeg && sourceType != kSourceBmp) || width < 1 || height < 1 ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxFilePicturePixels) {
        return false;
    }
    // The input stream is closed when ReadWhole returns, so the file is not held open when it is
    // replaced.
    const std::optional<std::vector<uint8_t>> bytes = ReadWhole(file);
    if (!bytes) {
        return false;
    }
    const std::optional<OwnedPicture> source =
        sourceType == kSourceJpeg ? ReadJpeg(*bytes) : ReadBmp(*bytes);
    if (!source) {
        return false;
    }
    const OwnedPicture result = ResizePicture(source->view(), width, height);
    // ResizePicture reports failure as a picture of width 0.
    if (result.width == 0) {
        return false;
    }
    const std::string jpeg = EncodeJpeg(result.view());
    // The test for empty output comes first, so a failed encoding cannot overwrite the source with
    // an empty file.
    return !jpeg.empty() && fs::WriteFileAtomically(file, jpeg).ok;
}

}  // namespace pv::imagecontrol::media
