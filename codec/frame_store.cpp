/*
 * Remembers the last submitted picture as a pointer, pitch and tick value, not as pixels, so its
 * surface must stay valid until RepeatLast has read it. Submit replaces all three together, while
 * GetOutput and RepeatLast only read them. The constructor fixes the picture size that RepeatLast
 * checks pitches against and copies.
 */
#include "codec/frame_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "codec/surface_conversion.h"

namespace pv::codec {

namespace {

// Copies `lines` rows of `widthBytes` bytes; pitches may be negative.
void CopyRect(uint8_t* dst, std::ptrdiff_t dstPitch, const uint8_t* src, std::ptrdiff_t srcPitch,
              size_t widthBytes, size_t lines) {
    for (size_t y = 0; y < lines; ++y) {
        std::memmove(dst, src, widthBytes);
        dst += dstPitch;
        src += srcPitch;
    }
}

}  // namespace

// Negative macroblock counts become 0. A width of 3 at 2 bytes per pixel gives 16 * 3 * 2 = 96 row
// bytes.
FrameStore::FrameStore(int widthMb, int heightMb, uint8_t pixelFormat)
    : rowBytes_(16 * std::max(widthMb, 0) * BytesPerPixel(pixelFormat)),
      lines_(16 * std::max(heightMb, 0)) {}

uint8_t* FrameStore::Submit(double ticks, uint8_t* surface, int32_t pitch) {
    lastPicture_ = surface;
    lastPitch_ = pitch;
    outputTicks_ = ticks;
    return surface;
}

// Before the first Submit this returns null with 0.0 ticks.
uint8_t* FrameStore::GetOutput(double* ticksOut) const {
    if (ticksOut != nullptr) {
        *ticksOut = outputTicks_;
    }
    return lastPicture_;
}

uint8_t* FrameStore::RepeatLast(uint8_t* surface, int32_t pitch) const {
    if (lastPicture_ == nullptr || surface == nullptr) {
        return nullptr;
    }
    // Rows closer together than a picture row would overwrite each other.
    if (std::abs(pitch) < rowBytes_ || std::abs(lastPitch_) < rowBytes_) {
        return nullptr;
    }
    // The same surface already holds the picture, so nothing is copied.
    if (surface != lastPicture_) {
        CopyRect(surface, pitch, lastPicture_, lastPitch_, static_cast<size_t>(rowBytes_),
                 static_cast<size_t>(lines_));
    }
    return surface;
}

}  // namespace pv::codec
