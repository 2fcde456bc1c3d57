// The pixel formats of a caller's surface, and the conversion of one decoded
// macroblock into them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pv::codec {

// Pixel-format codes of a caller's surface.
enum PixelFormat : uint8_t {
    kPixelYuyv = 1,            // packed 4:2:2, Y U Y V
    kPixelUyvy = 2,            // packed 4:2:2, U Y V Y
    kPixelBgr24 = 3,           // B, G, R per pixel, top-down
    kPixelBgr32 = 4,           // B, G, R, 0 per pixel, top-down
    kPixelBgr24BottomUp = 19,  // as 3, first picture line at the bottom
    kPixelBgr32BottomUp = 20,  // as 4, first picture line at the bottom
};

// Bytes per pixel of a surface format (2 for unknown codes).
int BytesPerPixel(uint8_t pixelFormat);
// True for the bottom-up formats (19, 20).
bool IsBottomUp(uint8_t pixelFormat);
// True when the format is one the conversion writes.
bool IsWrittenFormat(uint8_t pixelFormat);

// Source samples of one macroblock in planar 4:2:0.
struct MacroblockSamples {
    const uint8_t* y;
    std::ptrdiff_t yStride;
    const uint8_t* cb;
    const uint8_t* cr;
    std::ptrdiff_t cStride;
};

// Writes a 16 x 16 macroblock into a surface: line n of the macroblock goes to
// `target` + n * pitch (bottom-up formats: - n * pitch). Unknown formats write
// nothing.
void WriteMacroblock(const MacroblockSamples& mb, uint8_t pixelFormat, uint8_t* target,
                     std::ptrdiff_t pitch);

// Splits `pixels` pixels of a packed 4:2:2 (Y U Y V) line into their luma
// samples and, when `cb` and `cr` are not null, the (pixels + 1) / 2 chroma
// samples of each plane. The line holds at least 2 x pixels rounded up to
// whole chroma pairs.
void SplitYuyvLine(const uint8_t* line, int pixels, uint8_t* y, uint8_t* cb, uint8_t* cr);

}  // namespace pv::codec
