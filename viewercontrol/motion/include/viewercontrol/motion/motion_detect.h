// Motion detection: compares the picture shown now with the picture of the
// previous check, sample square by sample square, and replaces the
// reference with the current picture. Pure: it sees only the two buffers.
//
// Pictures have 3 bytes per pixel in rows of width x 3 bytes, bottom line
// first; rectangles are in picture coordinates (y downwards).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pv::viewercontrol {

// The reference picture's size: the largest picture that is compared.
inline constexpr std::size_t kMotionReferenceBytes = 921700;
// Whole-picture mode compares pictures of at most this many bytes.
inline constexpr std::size_t kMotionWholePictureBytes = 921600;
inline constexpr int kMotionRectangleCount = 16;

struct MotionRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// True when one sample square changed in more pixels than its limit. A
// pixel changed when one of its bytes differs by more than 79 - 2 x
// `sensitivity`. With no rectangles the whole picture is examined, else the
// squares inside the rectangles. The reference takes the current picture
// whenever the picture was examined.
//
// Squares are clipped to the picture: a picture whose size is not a
// multiple of the cell has its last squares cut at its edge. A picture
// larger than the reference, or a current buffer shorter than the picture,
// is never motion and leaves the reference unchanged.
bool DetectMotion(std::span<const uint8_t> current, std::span<uint8_t> reference, int width,
                  int height, int sensitivity, std::span<const MotionRect> rectangles);

// DetectMotion with both pictures held here, each kMotionReferenceBytes
// long: the next picture is captured into `picture()`, and an examined
// picture becomes the reference by trading buffers with it, not by a copy.
class MotionDetector {
public:
    MotionDetector();

    // The buffer for the next picture (rows as DetectMotion reads them).
    std::span<uint8_t> picture() { return picture_; }
    std::span<const uint8_t> reference() const { return reference_; }

    // DetectMotion of `picture()` against the reference. After an examined
    // picture, `reference()` holds it and `picture()` the former reference.
    bool Detect(int width, int height, int sensitivity, std::span<const MotionRect> rectangles);

private:
    std::vector<uint8_t> picture_;
    std::vector<uint8_t> reference_;
};

}  // namespace pv::viewercontrol
