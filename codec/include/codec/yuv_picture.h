// Planar 4:2:0 pictures in whole macroblocks, and views of their sample planes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pv::codec {

// A view of one 8-bit sample plane: `width` x `height` samples, rows `stride`
// bytes apart.
struct PlaneRef {
    uint8_t* data = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;

    uint8_t* At(int x, int y) const { return data + y * stride + x; }
};

// An owned planar 4:2:0 picture in whole macroblocks (16 x 16 luma, 8 x 8 of
// each chroma plane per macroblock).
class YuvPicture {
public:
    YuvPicture() = default;
    YuvPicture(int widthMb, int heightMb) { Resize(widthMb, heightMb); }

    void Resize(int widthMb, int heightMb) {
        widthMb_ = widthMb;
        heightMb_ = heightMb;
        const std::size_t luma = static_cast<std::size_t>(widthMb) * heightMb * 256;
        storage_.assign(luma + luma / 2, 0);
        // Black in studio range until something is decoded into it.
        std::fill(storage_.begin(), storage_.begin() + static_cast<std::ptrdiff_t>(luma), 16);
        std::fill(storage_.begin() + static_cast<std::ptrdiff_t>(luma), storage_.end(), 128);
    }

    int WidthMb() const { return widthMb_; }
    int HeightMb() const { return heightMb_; }
    bool Empty() const { return storage_.empty(); }

    PlaneRef Y() { return {storage_.data(), widthMb_ * 16, widthMb_ * 16, heightMb_ * 16}; }
    PlaneRef Cb() {
        return {storage_.data() + LumaSize(), widthMb_ * 8, widthMb_ * 8, heightMb_ * 8};
    }
    PlaneRef Cr() {
        return {storage_.data() + LumaSize() + LumaSize() / 4, widthMb_ * 8, widthMb_ * 8,
                heightMb_ * 8};
    }
    // Plane 0 = Y, 1 = Cb, 2 = Cr.
    PlaneRef Plane(int index) { return index == 0 ? Y() : index == 1 ? Cb() : Cr(); }

    // The three planes back to back (Y, Cb, Cr), no gaps.
    const uint8_t* Data() const { return storage_.data(); }
    uint8_t* Data() { return storage_.data(); }
    std::size_t Size() const { return storage_.size(); }

private:
    std::size_t LumaSize() const { return static_cast<std::size_t>(widthMb_) * heightMb_ * 256; }

    int widthMb_ = 0;
    int heightMb_ = 0;
    std::vector<uint8_t> storage_;
};

}  // namespace pv::codec
