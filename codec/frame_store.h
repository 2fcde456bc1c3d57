// The frame store: remembers the surface of the picture last handed out so
// that it can be shown again, and the copy routines it and the decoder use.
#pragma once

#include <cstddef>
#include <cstdint>

namespace pv::codec {

// Bytes per pixel of a surface pixel format: 1, 2 packed 4:2:2; 3, 19 24-bit
// RGB; 4, 20 32-bit RGB; any other 16-bit.
int BytesPerPixelOf(uint8_t pixelFormat);

// Copies `lines` rows of `widthBytes` bytes; pitches may be negative.
void CopyRect(uint8_t* dst, std::ptrdiff_t dstPitch, const uint8_t* src, std::ptrdiff_t srcPitch,
              size_t widthBytes, size_t lines);

// Copies `count` bytes forwards, 64 at a time (each group read before it is
// written), then 4-byte words, then single bytes; safe for overlapping
// ranges that move towards lower addresses. Returns `count`.
size_t CopyBlock(uint8_t* dst, const uint8_t* src, size_t count);

class FrameStore {
public:
    FrameStore(int widthMb, int heightMb, uint8_t pixelFormat);

    // Pictures always pass straight through (no delayed output is asked for).
    void SetDelayed(bool /*on*/) {}
    // Records the picture decoded into `surface` as the one handed out at
    // `ticks`; returns the surface to decode into.
    uint8_t* Submit(double ticks, uint8_t* surface, int32_t pitch);
    uint8_t* GetOutput(double* ticksOut) const;
    // Puts the last picture into `surface` (copying unless it is that same
    // surface); null when there is no last picture, no surface, or a pitch
    // smaller than a row of the picture.
    uint8_t* RepeatLast(uint8_t* surface, int32_t pitch) const;

    int rowBytes() const { return rowBytes_; }
    int lines() const { return lines_; }

private:
    double outputTicks_ = 0.0;
    uint8_t* lastPicture_ = nullptr;
    int32_t lastPitch_ = 0;
    int rowBytes_ = 0;
    int lines_ = 0;
};

}  // namespace pv::codec
