/*
 * Pins down the colour conversion and the surface layout, from single pixels up to whole
 * macroblocks. YuvToBgr is first held to fixed triples, and the RGB macroblock test then uses it
 * to work out what WriteMacroblock must have stored, so a failure in the triples also explains
 * failures there. The packed YUV test needs no conversion and compares surface bytes directly with
 * the samples of a Macroblock. The line converter is held to its scalar twin, byte for byte,
 * instead of to fixed values.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "codec/colour.h"
#include "codec/surface_conversion.h"

namespace pv::codec {
namespace {

TEST(YuvToBgr, StudioRangeCases) {
    struct Case {
        uint8_t y, cb, cr, b, g, r;
    };
    // Y 16 is black and 235 is white; Y 0 lies below that range and must clamp to 0 instead of
    // wrapping round to a large byte.
    const Case cases[] = {
        {16, 128, 128, 0, 0, 0},   {235, 128, 128, 255, 255, 255}, {128, 128, 128, 131, 131, 131},
        {0, 128, 128, 0, 0, 0},    {255, 255, 128, 255, 230, 255}, {16, 255, 128, 255, 0, 0},
        {16, 128, 255, 0, 0, 202},
    };
    for (const auto& tc : cases) {
        const Bgr p = YuvToBgr(tc.y, tc.cb, tc.cr);
        // A uint8_t would stream as a character, so the casts make the message show sample values
        // as numbers.
        EXPECT_EQ(p.b, tc.b) << int(tc.y) << "," << int(tc.cb) << "," << int(tc.cr);
        EXPECT_EQ(p.g, tc.g) << int(tc.y) << "," << int(tc.cb) << "," << int(tc.cr);
        EXPECT_EQ(p.r, tc.r) << int(tc.y) << "," << int(tc.cb) << "," << int(tc.cr);
    }
}

// One macroblock with Y = 16 * row + column (mod 256), Cb = 100 + j, Cr = 200 - j.
struct Macroblock {
    uint8_t y[256], cb[64], cr[64];
    Macroblock() {
        for (int i = 0; i < 256; ++i)
            y[i] = static_cast<uint8_t>(i);
        for (int i = 0; i < 64; ++i) {
            cb[i] = static_cast<uint8_t>(100 + i);
            cr[i] = static_cast<uint8_t>(200 - i);
        }
    }
    // Hands out pointers into this object, with line strides of 16 and 8, so the Macroblock has to
    // outlive the result.
    MacroblockSamples Samples() const { return {y, 16, cb, cr, 8}; }
};

TEST(WriteMacroblock, PackedYuvOrders) {
    Macroblock mb;
    std::vector<uint8_t> surface(32 * 16);
    WriteMacroblock(mb.Samples(), kPixelYuyv, surface.data(), 32);
    EXPECT_EQ(surface[0], mb.y[0]);
    EXPECT_EQ(surface[1], mb.cb[0]);
    EXPECT_EQ(surface[2], mb.y[1]);
    EXPECT_EQ(surface[3], mb.cr[0]);
    EXPECT_EQ(surface[3 * 32 + 4], mb.y[3 * 16 + 2]);
    EXPECT_EQ(surface[3 * 32 + 5], mb.cb[1 * 8 + 1]);  // chroma row 1 serves lines 2 and 3
    WriteMacroblock(mb.Samples(), kPixelUyvy, surface.data(), 32);
    EXPECT_EQ(surface[0], mb.cb[0]);
    EXPECT_EQ(surface[1], mb.y[0]);
    EXPECT_EQ(surface[2], mb.cr[0]);
    EXPECT_EQ(surface[3], mb.y[1]);
}

TEST(WriteMacroblock, RgbFormatsAndBottomUp) {
    Macroblock mb;
    // The 0xAA fill shows that the fourth byte of a 32-bit pixel is written as 0 and not just left
    // alone.
    std::vector<uint8_t> surface(64 * 16, 0xAA);
    WriteMacroblock(mb.Samples(), kPixelBgr32, surface.data(), 64);
    const Bgr first = YuvToBgr(mb.y[0], mb.cb[0], mb.cr[0]);
    EXPECT_EQ(surface[0], first.b);
    EXPECT_EQ(surface[1], first.g);
    EXPECT_EQ(surface[2], first.r);
    EXPECT_EQ(surface[3], 0);
    // Bottom-up: the macroblock's line n goes to target - n * pitch.
    std::vector<uint8_t> bottomUp(48 * 16, 0xAA);
    WriteMacroblock(mb.Samples(), kPixelBgr24BottomUp, bottomUp.data() + 15 * 48, 48);
    const Bgr line15 = YuvToBgr(mb.y[15 * 16 + 1], mb.cb[7 * 8], mb.cr[7 * 8]);
    EXPECT_EQ(bottomUp[3], line15.b);
    EXPECT_EQ(bottomUp[4], line15.g);
    EXPECT_EQ(bottomUp[5], line15.r);
    EXPECT_EQ(BytesPerPixel(kPixelBgr24BottomUp), 3);
    EXPECT_EQ(BytesPerPixel(kPixelBgr32BottomUp), 4);
    EXPECT_EQ(BytesPerPixel(5), 2);
}

TEST(ConvertLineToBgr, FastPathEqualsScalarForEverySample) {
    // Every Y value with chroma sweeping all values: 256 x 256 pixels per
    // bytes-per-pixel setting, in lines of 40 (a tail that is not a multiple
    // of 8 included).
    std::vector<uint8_t> y(40), cb(20), cr(20);
    for (int bpp : {3, 4}) {
        for (int base = 0; base < 256 * 256; base += 40) {
            for (int i = 0; i < 40; ++i)
                y[i] = static_cast<uint8_t>((base + i) & 0xFF);
            for (int i = 0; i < 20; ++i) {
                // Cb is the high byte of the pixel's running number: at base 1000 it is 3 up to
                // sample 11 and 4 from sample 12 (1024 >> 8). Cr falls by 7 per sample, so the two
                // do not move together.
                cb[i] = static_cast<uint8_t>(((base + 2 * i) >> 8) & 0xFF);
                cr[i] = static_cast<uint8_t>((255 - ((base >> 8) + 7 * i)) & 0xFF);
            }
            std::vector<uint8_t> fast(40 * bpp), slow(40 * bpp);
            // 37 pixels make four groups of 8 and a tail of 5. The last 3 pixels stay zero in both
            // buffers, so a converter that runs over into them fails the comparison.
            ConvertLineToBgr(y.data(), cb.data(), cr.data(), 37, fast.data(), bpp);
            ConvertLineToBgrScalar(y.data(), cb.data(), cr.data(), 37, slow.data(), bpp);
            ASSERT_EQ(fast, slow) << "base " << base << " bpp " << bpp;
        }
    }
}

TEST(WriteMacroblock, UnknownFormatWritesNothing) {
    Macroblock mb;
    std::vector<uint8_t> surface(64 * 16, 0x5A);
    WriteMacroblock(mb.Samples(), 5, surface.data(), 64);
    for (uint8_t v : surface)
        ASSERT_EQ(v, 0x5A);
}

}  // namespace
}  // namespace pv::codec
