/*
 * Makes JPEGs for tests and measures how closely a drawn rectangle matches a picture. PatternJpegs
 * gets its files from ffmpeg through a media cache, EncodeJpeg builds one from pixels with
 * libjpeg, and PadJpeg enlarges one without touching its image data. For a comparison,
 * DecodeReference gives the expected pixels, MeanDifference scales them to the shown rectangle and
 * scores it, and ClosestPicture picks the lowest score. A score of 1e9 means that nothing could be
 * compared.
 */
#include "picture_kit.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <jpeglib.h>

#include "child_process.h"
#include "media_cache.h"
#include "temp_folder.h"

namespace pv::testkit {

std::vector<std::string> PatternJpegs(int count, int width, int height, int quality, int noise) {
    // The hue turns by 47 degrees a frame: 0, 47, 94 and so on.
    std::string source =
        "testsrc2=s=" + std::to_string(width) + "x" + std::to_string(height) + ":r=25,hue=h=n*47";
    if (noise > 0) {
        source += ",noise=alls=" + std::to_string(noise) + ":allf=t";
    }
    const std::vector<std::string> args = {"ffmpeg",    "-nostdin",
                                           "-loglevel", "error",
                                           "-f",        "lavfi",
                                           "-i",        source,
                                           "-frames:v", std::to_string(count),
                                           "-q:v",      std::to_string(quality)};
    const std::filesystem::path dir = CachedMedia(args, [&](const std::filesystem::path& made) {
        std::vector<std::string> argv = args;
        argv.push_back((made / "p%03d.jpg").string());
        return std::filesystem::create_directories(made) && Run(argv, {.quiet = true}) == 0;
    });
    std::vector<std::string> pictures;
    if (!dir.empty()) {
        for (int i = 1; i <= count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "p%03d.jpg", i);
            std::string bytes = ReadText(dir / name);
            // One missing or empty file empties the whole result, so a caller gets all the
            // pictures or none.
            if (bytes.empty()) {
                pictures.clear();
                break;
            }
            pictures.push_back(std::move(bytes));
        }
    }
    return pictures;
}

QImage MarkedPicture(int width, int height, uint32_t rgb) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(rgb));
    // The square takes a quarter of each side: 40 x 30 pixels of a 160 x 120 picture.
    for (int y = 0; y < height / 4; ++y) {
        for (int x = 0; x < width / 4; ++x) {
            image.setPixel(x, y, qRgb(255, 255, 255));
        }
    }
    return image;
}

std::string PadJpeg(std::string jpeg, std::size_t size) {
    constexpr std::size_t kSegmentHead = 4;  // marker and length
    constexpr std::size_t kMostData = 65533 - 2;
    std::string comments;
    // A segment is FF FE, a two-byte length with the high byte first, and the data; the length
    // counts itself but not the marker. Growing 1000 bytes to 1100 takes 96 bytes of data and a
    // length of 98. The loop needs room for at least one data byte, so a gap of four bytes or
    // fewer stays, and the subtraction below cannot wrap.
    while (jpeg.size() + comments.size() + kSegmentHead < size) {
        const std::size_t data =
            std::min(kMostData, size - jpeg.size() - comments.size() - kSegmentHead);
        const std::size_t length = data + 2;
        comments += "\xFF\xFE";
        comments += static_cast<char>(length >> 8);
        comments += static_cast<char>(length & 0xFF);
        comments.append(data, 'x');
    }
    if (jpeg.size() >= 2) {
        jpeg.insert(2, comments);  // after the start-of-image marker
    }
    return jpeg;
}

std::string EncodeJpeg(const QImage& source, bool grey, int quality, int restartRows) {
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error handler must be in place before jpeg_create_compress. The standard one ends the
    // process on a fatal error, such as an empty picture, so source must have pixels.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // As out is null, libjpeg allocates the buffer and leaves it to the caller, who copies it
    // before freeing it.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(image.width());
    c.image_height = static_cast<JDIMENSION>(image.height());
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Needs in_color_space set first, and would overwrite a quality chosen earlier.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    c.restart_in_rows = restartRows;
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<std::size_t>(image.width()) * 3);
    while (c.next_scanline < c.image_height) {
        const uchar* line = image.constScanLine(static_cast<int>(c.next_scanline));
        if (grey) {
            for (int x = 0; x < image.width(); ++x) {
                // The weights add up to 1000, so white stays 255 and pure red gives 76.
                row[static_cast<std::size_t>(x)] = static_cast<unsigned char>(
                    (line[3 * x] * 299 + line[3 * x + 1] * 587 + line[3 * x + 2] * 114) / 1000);
            }
        } else {
            // Copies width * 3 bytes, leaving out the padding QImage may put at the end of a line.
            std::copy(line, line + row.size(), row.begin());
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

QImage DecodeReference(const std::string& jpeg) {
    QImage image;
    image.loadFromData(reinterpret_cast<const uchar*>(jpeg.data()), static_cast<int>(jpeg.size()),
                       "JPG");
    return image.convertToFormat(QImage::Format_RGB32);
}

double MeanDifference(const QImage& shown, int x, int y, int w, int h, const QImage& reference) {
    if (shown.isNull() || reference.isNull() || w <= 0 || h <= 0) {
        return 1e9;
    }
    const QImage scaled = reference.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                              .convertToFormat(QImage::Format_RGB32);
    const QImage seen = shown.convertToFormat(QImage::Format_RGB32);
    double total = 0;
    int samples = 0;
    constexpr int kGrid = 24;
    for (int gy = 0; gy < kGrid; ++gy) {
        for (int gx = 0; gx < kGrid; ++gx) {
            // Takes the centre of each grid cell: for w = 240 the columns are 5, 15 and so on up
            // to 235.
            const int px = (2 * gx + 1) * w / (2 * kGrid);
            const int py = (2 * gy + 1) * h / (2 * kGrid);
            // Points outside the shown picture are left out of the mean, not counted as different.
            if (x + px < 0 || y + py < 0 || x + px >= seen.width() || y + py >= seen.height()) {
                continue;
            }
            const QRgb a = seen.pixel(x + px, y + py);
            const QRgb b = scaled.pixel(px, py);
            total += std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) +
                     std::abs(qBlue(a) - qBlue(b));
            samples += 3;
        }
    }
    return samples == 0 ? 1e9 : total / samples;
}

std::pair<int, double> ClosestPicture(const QImage& shown, int x, int y, int w, int h,
                                      const std::vector<QImage>& references) {
    std::pair<int, double> best{-1, 1e9};
    for (std::size_t i = 0; i < references.size(); ++i) {
        const double d = MeanDifference(shown, x, y, w, h, references[i]);
        // The strict comparison keeps the first of equals, and leaves the index at -1 when there
        // are no references or each scored 1e9.
        if (d < best.second) {
            best = {static_cast<int>(i), d};
        }
    }
    return best;
}

// Each channel is judged alone and alpha is ignored: with a tolerance of 24, 231 passes for 255
// and 230 does not.
bool NearColour(QRgb pixel, QRgb colour, int tolerance) {
    return std::abs(qRed(pixel) - qRed(colour)) <= tolerance &&
           std::abs(qGreen(pixel) - qGreen(colour)) <= tolerance &&
           std::abs(qBlue(pixel) - qBlue(colour)) <= tolerance;
}

}  // namespace pv::testkit
