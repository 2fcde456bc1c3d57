// The frame store: remembers the surface of the picture last handed out so
// that it can be shown again. Pictures pass straight through it.
#pragma once

#include <cstdint>

namespace pv::codec {

class FrameStore {
public:
    FrameStore(int widthMb, int heightMb, uint8_t pixelFormat);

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
