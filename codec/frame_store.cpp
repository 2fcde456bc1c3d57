#include "codec/frame_store.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace pv::codec {

int BytesPerPixelOf(uint8_t pixelFormat) {
    switch (pixelFormat) {
        case 3:
        case 19:
            return 3;
        case 4:
        case 20:
            return 4;
        default:
            return 2;
    }
}

void CopyRect(uint8_t* dst, std::ptrdiff_t dstPitch, const uint8_t* src, std::ptrdiff_t srcPitch,
              size_t widthBytes, size_t lines) {
    for (size_t y = 0; y < lines; ++y) {
        std::memmove(dst, src, widthBytes);
        dst += dstPitch;
        src += srcPitch;
    }
}

size_t CopyBlock(uint8_t* dst, const uint8_t* src, size_t count) {
    size_t done = 0;
    uint8_t group[64];
    for (; done + 64 <= count; done += 64) {
        std::memcpy(group, src + done, 64);
        std::memcpy(dst + done, group, 64);
    }
    for (; done + 4 <= count; done += 4) {
        std::memcpy(group, src + done, 4);
        std::memcpy(dst + done, group, 4);
    }
    for (; done < count; ++done) {
        dst[done] = src[done];
    }
    return count;
}

FrameStore::FrameStore(int widthMb, int heightMb, uint8_t pixelFormat)
    : rowBytes_(16 * std::max(widthMb, 0) * BytesPerPixelOf(pixelFormat)),
      lines_(16 * std::max(heightMb, 0)) {}

uint8_t* FrameStore::Submit(double ticks, uint8_t* surface, int32_t pitch) {
    lastPicture_ = surface;
    lastPitch_ = pitch;
    outputTicks_ = ticks;
    return surface;
}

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
    if (surface != lastPicture_) {
        CopyRect(surface, pitch, lastPicture_, lastPitch_, static_cast<size_t>(rowBytes_),
                 static_cast<size_t>(lines_));
    }
    return surface;
}

}  // namespace pv::codec
