// Snapshots and captures: the sizes of the written JPEG files read back,
// their content against the picture, a failed write reported as failed,
// and the request desk (replacing, waiting, the bound).
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "imagecontrol/media/image_file_resize.h"
#include "imagecontrol/media/jpeg_writer.h"
#include "imagecontrol/media/picture_resize.h"
#include "imagecontrol/media/snapshot_desk.h"
#include "peer_process.h"
#include "picture_kit.h"

namespace pv::imagecontrol::media {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A picture from a QImage (32-bit pixels in the layout the pipeline uses).
struct Source {
    QImage image;
    // Converting here gives four bytes a pixel whatever the source format, which the cast in
    // view() relies on.
    explicit Source(QImage i) : image(i.convertToFormat(QImage::Format_RGB32)) {}
    // The picture borrows the pixels of image, so it is valid only while this Source lives. The
    // last value is the row length in pixels: 640 pixels take 2560 bytes, and 2560 / 4 gives 640.
    frames::Picture view() const {
        return {reinterpret_cast<const uint32_t*>(image.constBits()), image.width(), image.height(),
                static_cast<int>(image.bytesPerLine() / 4)};
    }
};

// The format is named, so the file's extension plays no part. A file that cannot be read as JPEG
// gives a null image of width 0, which the callers' size checks catch.
QImage ReadBack(const fs::path& file) {
    QImage image;
    image.load(QString::fromStdString(file.string()), "JPEG");
    return image;
}

TEST(SnapshotTest, CaptureSizesAreReadBack) {
    testkit::TempFolder dir;
    const Source landscape(testkit::MarkedPicture(640, 480, 0x3070B0));
    const Source turned(testkit::MarkedPicture(480, 640, 0x3070B0));  // after a quarter turn
    struct Case {
        const Source* source;
        int32_t captureSize;
        int width, height;
    };
    // Codes 1 to 3 name fixed sizes, while 0 and the unknown 7 keep the picture's own. The turned
    // picture shows that a fixed size is not turned with it: 480 by 640 under code 2 becomes 320
    // by 240, with its proportions changed.
    const Case cases[] = {
        {&landscape, 1, 160, 120}, {&landscape, 2, 320, 240}, {&landscape, 3, 640, 480},
        {&landscape, 0, 640, 480}, {&landscape, 7, 640, 480}, {&turned, 2, 320, 240},
        {&turned, 0, 480, 640},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const fs::path file = dir.path() / ("shot" + std::to_string(n++) + ".jpg");
        ASSERT_TRUE(SavePicture(c.source->view(), c.captureSize, file));
        const QImage saved = ReadBack(file);
        EXPECT_EQ(saved.width(), c.width);
        EXPECT_EQ(saved.height(), c.height);
        // The picture squeezed into the size: the marked square stays in
        // the top-left quarter, the rest keeps its colour.
        EXPECT_LT(
            testkit::MeanDifference(saved, 0, 0, saved.width(), saved.height(), c.source->image),
            6.0);
    }
}

TEST(SnapshotTest, AFailedWriteIsReportedAndLeavesTheOldFile) {
    testkit::TempFolder dir;
    const Source picture(testkit::MarkedPicture(320, 240, 0x808080));
    EXPECT_FALSE(SavePicture(picture.view(), 0, dir.path() / "missing" / "shot.jpg"));
    EXPECT_FALSE(SavePicture(picture.view(), 0, fs::path()));
    // A folder where the file should go: nothing is written over it.
    fs::create_directory(dir.path() / "taken.jpg");
    EXPECT_FALSE(SavePicture(picture.view(), 2, dir.path() / "taken.jpg"));
    EXPECT_TRUE(fs::is_directory(dir.path() / "taken.jpg"));
    // An empty picture gives no file.
    EXPECT_FALSE(SavePicture({}, 0, dir.path() / "empty.jpg"));
    EXPECT_FALSE(fs::exists(dir.path() / "empty.jpg"));
}

TEST(SnapshotTest, JpegQualityAndResizing) {
    // A flat colour stays that colour through resizing both ways.
    QImage flatImage(64, 48, QImage::Format_RGB32);
    flatImage.fill(0x2080C0);
    const Source flat(flatImage);
    // The targets are a whole division by 4, an enlargement by the uneven factor 3.125 and a
    // single pixel. The colour must match exactly, so the weights may not lose even one step to
    // rounding.
    for (const auto& [w, h] : {std::pair{16, 12}, std::pair{200, 150}, std::pair{1, 1}}) {
        const OwnedPicture r = ResizePicture(flat.view(), w, h);
        ASSERT_EQ(r.width, w);
        ASSERT_EQ(r.height, h);
        for (const uint32_t p : r.pixels) {
            ASSERT_EQ(p & 0xFFFFFF, 0x2080C0u);
        }
    }
    // Shrinking averages: one-pixel stripes become their mean.
    QImage stripes(64, 2, QImage::Format_RGB32);
    for (int x = 0; x < 64; ++x) {
        for (int y = 0; y < 2; ++y) {
            stripes.setPixel(x, y, x % 2 ? 0xFFFFFF : 0x000000);
        }
    }
    // Each result pixel covers four columns and two rows, half black and half white, so the mean
    // is 127.5. Picking single pixels instead of averaging would give 0 or 255.
    const OwnedPicture half = ResizePicture(Source(stripes).view(), 16, 1);
    for (const uint32_t p : half.pixels) {
        EXPECT_NEAR(static_cast<int>(p & 0xFF), 128, 2);
    }
    EXPECT_EQ(ResizePicture(flat.view(), 0, 10).width, 0);

    // Quality 100 keeps the picture close.
    const Source marked(testkit::MarkedPicture(320, 240, 0x3070B0));
    const std::string jpeg = EncodeJpeg(marked.view());
    ASSERT_FALSE(jpeg.empty());
    const QImage decoded = testkit::DecodeReference(jpeg);
    EXPECT_LT(testkit::MeanDifference(decoded, 0, 0, 320, 240, marked.image), 2.0);
}

TEST(ImageFileResizeTest, JpegAndBitmapFilesEndAsJpegsOfTheNewSize) {
    testkit::TempFolder dir;
    const QImage marked = testkit::MarkedPicture(320, 240, 0x3070B0);
    struct Case {
        std::string name;
        int32_t type;
        // A failed ASSERT inside such a function leaves just that function, not the test; the
        // resize of the missing or broken file then fails in the loop.
        std::function<void(const fs::path&)> write;
    };
    const Case cases[] = {
        {"shot.jpg", kSourceJpeg,
         [&](const fs::path& p) { ASSERT_TRUE(marked.save(QString::fromStdString(p), "JPEG")); }},
        {"picture.bmp", kSourceBmp,
         [&](const fs::path& p) {
             ASSERT_TRUE(marked.convertToFormat(QImage::Format_RGB888)
                             .save(QString::fromStdString(p), "BMP"));
         }},
        {"indexed.bmp", kSourceBmp,
         [&](const fs::path& p) {
             // The pixels of this file are indexes into a colour table, so they give the right
             // colours only when read through it.
             ASSERT_TRUE(marked.convertToFormat(QImage::Format_Indexed8)
                             .save(QString::fromStdString(p), "BMP"));
         }},
        {"topdown32.bmp", kSourceBmp,
         [&](const fs::path& p) {
             // 32 bits a pixel, rows stored top row first (a negative height).
             std::string file(54, '\0');
             // Bitmap headers are little-endian: put(10, 54) stores the bytes 54, 0, 0, 0. The
             // pixels start at 54 because the file header takes 14 bytes and the info header 40.
             auto put = [&](std::size_t at, uint32_t v) {
                 for (int i = 0; i < 4; ++i) {
                     file[at + i] = static_cast<char>(v >> (8 * i));
                 }
             };
             file[0] = 'B';
             file[1] = 'M';
             put(10, 54);
             put(14, 40);
             put(18, 320);
             // As an unsigned value this is 0xFFFFFF10, which reads back as -240 when the field is
             // taken as signed. Read as unsigned, it would be a height of over four billion rows.
             put(22, static_cast<uint32_t>(-240));
             // Planes and bits a pixel are two-byte fields whose high bytes stay 0. The zeros left
             // in the compression field mean plain, uncompressed pixels.
             file[26] = 1;
             file[28] = 32;
             for (int y = 0; y < 240; ++y) {
                 for (int x = 0; x < 320; ++x) {
                     const QRgb c = marked.pixel(x, y);
                     // A bitmap stores blue first. With four bytes a pixel the rows are already
                     // multiples of four, so they need no padding.
                     file += {static_cast<char>(qBlue(c)), static_cast<char>(qGreen(c)),
                              static_cast<char>(qRed(c)), 0};
                 }
             }
             // The temporary stream is closed at the end of this statement, so the whole file is
             // on disk before the resize reads it.
             std::ofstream(p, std::ios::binary) << file;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir.path() / c.name;
        c.write(file);
        // 160 by 100 has other proportions than 320 by 240, so the result shows that the picture
        // is stretched to the size asked for, without borders or cropping.
        ASSERT_TRUE(ResizeImageFile(file, c.type, 160, 100));
        const QImage resized = ReadBack(file);  // read as JPEG whatever the name
        ASSERT_EQ(resized.width(), 160);
        EXPECT_EQ(resized.height(), 100);
        EXPECT_LT(testkit::MeanDifference(resized, 0, 0, 160, 100, marked), 8.0);
    }
}

TEST(ImageFileResizeTest, EightBitBitmapsReadThroughTheirPalette) {
    testkit::TempFolder dir;
    QImage ramp(256, 64, QImage::Format_RGB32);
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 64; ++y) {
            // Red and green rise with x while blue falls, from pure blue to yellow. Swapped
            // channels or a palette read at the wrong place would shift the colours far beyond the
            // tolerance.
            ramp.setPixel(x, y, qRgb(x, x, 255 - x));
        }
    }
    const QImage indexed = ramp.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    // Qt stores an indexed image of 16 colours or fewer with 4 bits a pixel, and the test would
    // then miss the 8-bit case.
    ASSERT_GT(indexed.colorCount(), 16);  // stored with 8 bits a pixel
    const fs::path file = dir.path() / "ramp.bmp";
    ASSERT_TRUE(indexed.save(QString::fromStdString(file.string()), "BMP"));
    ASSERT_TRUE(ResizeImageFile(file, kSourceBmp, 128, 32));
    const QImage resized = ReadBack(file);
    ASSERT_EQ(resized.width(), 128);
    EXPECT_LT(testkit::MeanDifference(resized, 0, 0, 128, 32, ramp), 8.0);
}

TEST(ImageFileResizeTest, FailuresLeaveTheFileAsItWas) {
    testkit::TempFolder dir;
    const fs::path jpeg = dir.path() / "a.jpg";
    ASSERT_TRUE(
        testkit::MarkedPicture(64, 48, 0x808080).save(QString::fromStdString(jpeg), "JPEG"));
    const std::uintmax_t size = fs::file_size(jpeg);
    EXPECT_FALSE(ResizeImageFile(jpeg, 2, 32, 24)) << "an unknown kind of source";
    EXPECT_FALSE(ResizeImageFile(jpeg, kSourceJpeg, 0, 24));
    // The kind passed in decides how the file is read; a valid JPEG announced as a bitmap is
    // refused, not recognised by its content.
    EXPECT_FALSE(ResizeImageFile(jpeg, kSourceBmp, 32, 24)) << "not a bitmap";
    EXPECT_FALSE(ResizeImageFile(dir.path() / "none.jpg", kSourceJpeg, 32, 24));
    EXPECT_EQ(fs::file_size(jpeg), size);

    // A bitmap shorter than its headers say.
    const fs::path bmp = dir.path() / "cut.bmp";
    ASSERT_TRUE(testkit::MarkedPicture(64, 48, 0x808080).save(QString::fromStdString(bmp), "BMP"));
    // The headers still promise all 48 rows, so the reader has to compare them with the real
    // length and refuse the file instead of converting what is left.
    fs::resize_file(bmp, fs::file_size(bmp) - 100);
    const std::uintmax_t cut = fs::file_size(bmp);
    EXPECT_FALSE(ResizeImageFile(bmp, kSourceBmp, 32, 24));
    EXPECT_EQ(fs::file_size(bmp), cut);
}

TEST(SnapshotDeskTest, ALaterRequestReplacesThePendingOne) {
    SnapshotDesk desk;
    EXPECT_FALSE(desk.pending());
    EXPECT_FALSE(desk.Take());
    const uint64_t first = desk.Leave("a.jpg", 2);
    const uint64_t second = desk.Leave("b.jpg", 1);
    EXPECT_GT(second, first);
    auto request = desk.Take();
    ASSERT_TRUE(request);
    EXPECT_EQ(request->file, "b.jpg");
    EXPECT_EQ(request->captureSize, 1);
    // A snapshot leaves the pending capture size as it is ...
    desk.Leave("c.jpg", std::nullopt);
    // Take hands out the request without removing it, which is why it can be called again on the
    // next line; the request stays pending until Served.
    EXPECT_EQ(desk.Take()->captureSize, 1);
    desk.Served(desk.Take()->ticket, true);
    EXPECT_FALSE(desk.pending());
    // Tickets grow, and serving a later one also answers the earlier one it replaced. The waiter
    // for a.jpg gets the result of c.jpg.
    EXPECT_EQ(desk.Wait(first, 10ms), std::optional<bool>(true)) << "replaced, then served";
    // ... and is at its own size when no capture waits.
    desk.Leave("d.jpg", std::nullopt);
    // Served has also ended the capture size of 1 that was kept before, so this snapshot falls
    // back to 0.
    EXPECT_EQ(desk.Take()->captureSize, 0);
    // A capture code outside 1..3 means the picture's own size.
    desk.Leave("e.jpg", 7);
    EXPECT_EQ(desk.Take()->captureSize, 0);
}

TEST(SnapshotDeskTest, WaitingEndsWithTheResultOrTheBound) {
    SnapshotDesk desk;
    const uint64_t ticket = desk.Leave("a.jpg", std::nullopt);
    // An empty result means that the time ran out, which differs from false, a write that was
    // served and failed. Running out does not withdraw the request.
    EXPECT_EQ(desk.Wait(ticket, 20ms), std::nullopt);
    EXPECT_TRUE(desk.pending()) << "the request stays for the next frame";

    std::thread acquisition([&] {
        std::this_thread::sleep_for(20ms);
        const auto r = desk.Take();
        ASSERT_TRUE(r);
        desk.Served(r->ticket, false);
    });
    // The long bound is not used up when all goes well: Served wakes the waiter after about 20 ms.
    EXPECT_EQ(desk.Wait(ticket, 10s), std::optional<bool>(false));
    acquisition.join();

    // A request left while the previous one is being served stays pending.
    const uint64_t older = desk.Leave("b.jpg", std::nullopt);
    const auto taken = desk.Take();
    const uint64_t newer = desk.Leave("c.jpg", std::nullopt);
    // Served names the ticket it finished, so it answers waiters up to that ticket and leaves the
    // newer request alone. Clearing whatever is pending would lose c.jpg.
    desk.Served(taken->ticket, true);
    EXPECT_EQ(desk.Wait(older, 10ms), std::optional<bool>(true));
    EXPECT_TRUE(desk.pending());
    EXPECT_EQ(desk.Take()->ticket, newer);
}

}  // namespace
}  // namespace pv::imagecontrol::media
