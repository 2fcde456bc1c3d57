#include "platform/imagekit/jpeg.h"

#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/imagekit/jpeg_decoder.h"

namespace pv::imagekit {

namespace {

// The largest picture decoded, in pixels (256 MiB of 32-bit pixels, as much
// as Qt's image reader allocates at most); a header that claims more is not
// decoded at all.
constexpr int64_t kMaxPixels = (256LL << 20) / 4;

}  // namespace

std::optional<Picture24> DecodeJpeg(std::span<const uint8_t> jpeg) {
    // Warnings are taken as the library completes the picture: a camera's
    // picture with a stray byte or cut short still shows.
    JpegDecoder decoder;
    JpegInfo info;
    if (!decoder.ReadInfo(jpeg, info, Warnings::kAccept) || info.width < 1 || info.height < 1 ||
        static_cast<int64_t>(info.width) * info.height > kMaxPixels) {
        return std::nullopt;
    }
    std::vector<uint32_t> pixels(static_cast<std::size_t>(info.width) *
                                 static_cast<std::size_t>(info.height));
    const DecodeResult decoded = decoder.Decode(jpeg, 8, pixels, info.width, Warnings::kAccept);
    if (decoded.status != DecodeStatus::Ok) {
        return std::nullopt;
    }
    Picture24 picture = Picture24::Black(decoded.width, decoded.height);
    for (int y = 0; y < decoded.height; ++y) {
        const uint32_t* from = pixels.data() + static_cast<std::size_t>(y) * info.width;
        uint8_t* to = picture.pixels.data() + picture.rowBytes() * (picture.height - 1 - y);
        for (int x = 0; x < decoded.width; ++x) {
            to[3 * x] = static_cast<uint8_t>(from[x]);
            to[3 * x + 1] = static_cast<uint8_t>(from[x] >> 8);
            to[3 * x + 2] = static_cast<uint8_t>(from[x] >> 16);
        }
    }
    return picture;
}

bool SaveJpeg(const std::filesystem::path& path, const Picture24& picture, int quality) {
    if (picture.empty() || picture.pixels.size() < picture.rowBytes() * picture.height) {
        return false;
    }
    QImage image(picture.width, picture.height, QImage::Format_BGR888);
    if (image.isNull()) {
        return false;
    }
    const std::size_t rowBytes = static_cast<std::size_t>(picture.width) * 3;
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(image.scanLine(y),
                    picture.pixels.data() + picture.rowBytes() * (picture.height - 1 - y),
                    rowBytes);
    }
    QImageWriter writer(QString::fromStdString(path.string()), "JPEG");
    writer.setQuality(std::clamp(quality, 1, 100));
    return writer.write(image);
}

}  // namespace pv::imagekit
