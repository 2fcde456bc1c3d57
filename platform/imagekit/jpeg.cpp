#include "platform/imagekit/jpeg.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cstring>

namespace pv::imagekit {

namespace {

// The largest picture decoded, in pixels; a header that claims more is not
// decoded at all.
constexpr qint64 kMaxPixels = 16384LL * 16384LL;

}  // namespace

std::optional<Picture24> DecodeJpeg(std::span<const uint8_t> jpeg) {
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(jpeg.data()),
                                               static_cast<qsizetype>(jpeg.size()));
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QImageReader reader(&buffer, "JPEG");
    const QSize size = reader.size();
    if (!size.isValid() || static_cast<qint64>(size.width()) * size.height() > kMaxPixels) {
        return std::nullopt;
    }
    QImage image;
    if (!reader.read(&image) || image.isNull()) {
        return std::nullopt;
    }
    image = image.convertToFormat(QImage::Format_BGR888);
    Picture24 picture = Picture24::Black(image.width(), image.height());
    const std::size_t rowBytes = static_cast<std::size_t>(image.width()) * 3;
    for (int y = 0; y < image.height(); ++y) {
        std::memcpy(picture.pixels.data() + picture.rowBytes() * (picture.height - 1 - y),
                    image.constScanLine(y), rowBytes);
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
