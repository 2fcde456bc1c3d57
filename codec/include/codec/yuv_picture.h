// Planar 4:2:0 pictures in whole macroblocks, and views of their sample planes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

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
    // What a resized picture holds until something is written into it.
    enum class Start {
        kBlack,          // black in studio range (Y 16, Cb and Cr 128)
        kUnwritten,      // whatever the memory held: for a picture that is always
                         // written whole before it is read
        kBlackWhenUsed,  // black, filled by its owner's FillBlack() before the
                         // picture is first used (BlackPending() until then)
    };

    YuvPicture() = default;
    YuvPicture(int widthMb, int heightMb) { Resize(widthMb, heightMb); }

    // Sizes the picture; the storage is kept when the size stays.
    void Resize(int widthMb, int heightMb, Start start = Start::kBlack) {
        const std::size_t luma = static_cast<std::size_t>(widthMb) * heightMb * 256;
        if (luma + luma / 2 != size_ || storage_ == nullptr) {
            size_ = luma + luma / 2;
            storage_.reset(new uint8_t[size_]);  // not zeroed: filled below or written
        }
        widthMb_ = widthMb;
        heightMb_ = heightMb;
        blackPending_ = start == Start::kBlackWhenUsed;
        content_ = 0;
        if (start == Start::kBlack)
            FillBlack();
    }

    // Fills the picture with black.
    void FillBlack() {
        const std::size_t luma = LumaSize();
        std::fill_n(storage_.get(), luma, uint8_t{16});
        std::fill_n(storage_.get() + luma, luma / 2, uint8_t{128});
        blackPending_ = false;
    }
    // True while a picture resized with kBlackWhenUsed awaits its fill.
    bool BlackPending() const { return blackPending_; }

    // Names what the picture holds, for callers that keep results made from
    // it: two pictures with the same non-zero content hold the same samples.
    // 0 (the start, and after a resize) matches nothing. Set by the owner
    // that writes the picture.
    uint64_t Content() const { return content_; }
    void SetContent(uint64_t content) { content_ = content; }

    int WidthMb() const { return widthMb_; }
    int HeightMb() const { return heightMb_; }
    bool Empty() const { return size_ == 0; }

    PlaneRef Y() { return {storage_.get(), widthMb_ * 16, widthMb_ * 16, heightMb_ * 16}; }
    PlaneRef Cb() {
        return {storage_.get() + LumaSize(), widthMb_ * 8, widthMb_ * 8, heightMb_ * 8};
    }
    PlaneRef Cr() {
        return {storage_.get() + LumaSize() + LumaSize() / 4, widthMb_ * 8, widthMb_ * 8,
                heightMb_ * 8};
    }
    // Plane 0 = Y, 1 = Cb, 2 = Cr.
    PlaneRef Plane(int index) { return index == 0 ? Y() : index == 1 ? Cb() : Cr(); }

    // The three planes back to back (Y, Cb, Cr), no gaps.
    const uint8_t* Data() const { return storage_.get(); }
    uint8_t* Data() { return storage_.get(); }
    std::size_t Size() const { return size_; }

private:
    std::size_t LumaSize() const { return static_cast<std::size_t>(widthMb_) * heightMb_ * 256; }

    int widthMb_ = 0;
    int heightMb_ = 0;
    std::unique_ptr<uint8_t[]> storage_;
    std::size_t size_ = 0;
    bool blackPending_ = false;
    uint64_t content_ = 0;
};

}  // namespace pv::codec
