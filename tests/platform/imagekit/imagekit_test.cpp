// The imaging kit: the bitmap headers and BMP file as their readers expect
// them, packed bitmaps read back (and refused when malformed), and JPEG
// files written and read.
#include <gtest/gtest.h>

#include "platform/imagekit/bitmap.h"
#include "platform/imagekit/jpeg.h"
#include "temp_folder.h"

namespace pv::imagekit {
namespace {

// Reads four bytes as a little-endian number: 0x36, 0, 0, 0 gives 54. Each byte is widened before
// shifting, so a high top byte cannot overflow a signed int. The caller must ensure that at + 3
// lies inside the buffer.
uint32_t U32(const std::vector<uint8_t>& b, std::size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
           uint32_t(b[at + 3]) << 24;
}

// A picture with a gradient, so that rows and columns are told apart.
Picture24 Gradient(int width, int height) {
    Picture24 p = Picture24::Black(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows are rowBytes() apart, which includes padding, so width * 3 would slant the
            // picture whenever the two differ.
            uint8_t* px = p.pixels.data() + p.rowBytes() * y + x * 3;
            // Dividing by width, not width - 1, keeps the result below 255: for width 6 the last
            // column gives 5 * 255 / 6 = 212. The padding bytes are not touched.
            px[0] = static_cast<uint8_t>(x * 255 / width);
            px[1] = static_cast<uint8_t>(y * 255 / height);
            px[2] = 128;
        }
    }
    return p;
}

TEST(Bitmap, BmpFileHasTheHeadersReadersExpect) {
    const Picture24 picture = Gradient(6, 3);  // rows of 18 bytes, padded to 20
    EXPECT_EQ(picture.rowBytes(), 20U);
    const std::vector<uint8_t> file = BmpFile(picture);
    // 54 is the 14-byte file header plus the 40-byte information header, and 60 is three rows of
    // 20 bytes. The check is fatal because the fixed offsets below index straight into the buffer.
    ASSERT_EQ(file.size(), 54U + 60U);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(U32(file, 2), 114U);
    EXPECT_EQ(U32(file, 6), 0U);
    EXPECT_EQ(U32(file, 10), 54U);
    EXPECT_EQ(U32(file, 14), 40U);  // the information header
    EXPECT_EQ(U32(file, 18), 6U);
    EXPECT_EQ(U32(file, 22), 3U);   // positive: bottom line first
    EXPECT_EQ(file[26], 1);         // planes
    EXPECT_EQ(file[28], 24);        // bits per pixel
    EXPECT_EQ(U32(file, 30), 0U);   // no compression
    EXPECT_EQ(U32(file, 34), 60U);  // image size
    // The pixels follow the headers unchanged, so Picture24 must already hold its rows in file
    // order, padding included.
    EXPECT_TRUE(std::equal(picture.pixels.begin(), picture.pixels.end(), file.begin() + 54));

    pv::testkit::TempFolder folder;
    ASSERT_TRUE(SaveBmp(folder / "p.bmp", picture));
    const std::string saved = pv::testkit::ReadText(folder / "p.bmp");
    EXPECT_EQ(std::vector<uint8_t>(saved.begin(), saved.end()), file);
    // A picture without pixels is refused, not written as a file of headers alone.
    EXPECT_FALSE(SaveBmp(folder / "empty.bmp", Picture24{}));
    EXPECT_FALSE(SaveBmp(folder / "no-such-folder" / "p.bmp", picture));
}

TEST(Bitmap, PackedBitmapsReadBackOrAreRefused) {
    const Picture24 picture = Gradient(5, 4);
    const std::vector<uint8_t> packed = PackedBitmap(picture);
    const std::optional<Picture24> read = ReadPackedBitmap(packed);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 5);
    EXPECT_EQ(read->height, 4);
    EXPECT_EQ(read->pixels, picture.pixels);

    // Damages one header field at a time by overwriting the byte at offset `at`. Offsets count
    // from the information header, since a packed bitmap has no file header: the bit count is at
    // 14 here but at 28 in the BMP file.
    struct Case {
        const char* name;
        std::size_t at;
        uint8_t value;
    };
    const Case damaged[] = {
        {"header size below 40", 0, 39},
        {"32 bits per pixel", 14, 32},
        {"compressed", 16, 1},
        {"width 0", 4, 0},
        {"width beyond the limit", 7, 0x7F},
    };
    for (const Case& c : damaged) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bad = packed;
        bad[c.at] = c.value;
        // The width takes four bytes, so clearing the other three makes it 0 whatever the
        // picture's width. The next case instead sets only the top byte, turning width 5 into
        // 0x7F000005.
        if (c.at == 4) {
            bad[5] = bad[6] = bad[7] = 0;
        }
        EXPECT_FALSE(ReadPackedBitmap(bad));
    }
    // One byte short of a complete header, then one byte short of the pixel data: both must be
    // noticed before anything is read past the end.
    EXPECT_FALSE(ReadPackedBitmap(std::span(packed).first(39)));
    EXPECT_FALSE(ReadPackedBitmap(std::span(packed).first(packed.size() - 1)));
}

TEST(Jpeg, FilesAreWrittenAndReadBack) {
    pv::testkit::TempFolder folder;
    const Picture24 picture = Gradient(64, 48);
    ASSERT_TRUE(SaveJpeg(folder / "p.jpg", picture));
    const std::string bytes = pv::testkit::ReadText(folder / "p.jpg");
    ASSERT_GT(bytes.size(), 2U);
    // FF D8 is the JPEG start marker. The cast matters because a plain char may be signed, and
    // 0xFF would then compare as -1.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 0xFF);
    EXPECT_EQ(static_cast<uint8_t>(bytes[1]), 0xD8);
    const std::optional<Picture24> read =
        DecodeJpeg(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->width, 64);
    EXPECT_EQ(read->height, 48);
    // JPEG is lossy, so the largest difference of a single byte is bounded instead of demanding
    // equality. Rows of 64 * 3 = 192 bytes need no padding, so every byte compared is a colour
    // value.
    int worst = 0;
    for (std::size_t i = 0; i < picture.pixels.size(); ++i) {
        worst = std::max(worst, std::abs(int(picture.pixels[i]) - int(read->pixels[i])));
    }
    EXPECT_LT(worst, 24);

    EXPECT_FALSE(SaveJpeg(folder / "empty.jpg", Picture24{}));
    const std::string garbage = "not a jpeg at all";
    EXPECT_FALSE(
        DecodeJpeg(std::span(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size())));
    // The first 20 bytes still begin with a valid start marker, so the decoder has to fail on the
    // cut, not on the signature.
    EXPECT_FALSE(DecodeJpeg(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), 20)));
}

}  // namespace
}  // namespace pv::imagekit
