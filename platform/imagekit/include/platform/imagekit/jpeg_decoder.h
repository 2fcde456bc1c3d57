// The one JPEG decoder of the suite (libjpeg): pictures held in memory
// decoded straight into 32-bit pixels (blue, green, red, 0xFF in memory: the
// layout the drawing targets take), top row first, optionally scaled down by
// the decoder itself.
//
// A decoder may live as long as its user and be reused for every picture:
// the library's decompressor is created once. Library errors never end the
// process: they come back as a failed decode, and so does, unless the caller
// accepts warnings, any library warning (a premature end of the data,
// corrupt entropy data), so that a damaged picture is dropped instead of
// drawn half.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace pv::imagekit {

// What the JPEG header says about a picture.
struct JpegInfo {
    int width = 0;
    int height = 0;
    int components = 0;  // 1 grey, 3 colour, 4 CMYK
    // The bit count of the picture as a device-independent bitmap: 8 for grey,
    // 24 for colour, 32 for CMYK.
    int bitCount = 0;
    // Resolution in pixels per metre from the JFIF density (2834 when none).
    int xPelsPerMeter = 2834;
    int yPelsPerMeter = 2834;
};

enum class DecodeStatus {
    Ok,
    NotJpeg,       // the header could not be read
    LibraryError,  // the library gave up (its error exit)
    Warning,       // the library warned: truncated or corrupt data
    TooLarge,      // the output does not fit the caller's buffer
    UnsupportedSpace,
};

// Whether a library warning fails the decode (kRefuse) or the picture is
// taken as the library completes it (kAccept: a truncated picture ends in
// grey).
enum class Warnings { kRefuse, kAccept };

struct DecodeResult {
    DecodeStatus status = DecodeStatus::NotJpeg;
    int width = 0;  // of the decoded (possibly scaled) picture
    int height = 0;
    int messageCode = 0;  // the library's last message code, for diagnostics
    int warnings = 0;
};

class JpegDecoder {
public:
    JpegDecoder();
    ~JpegDecoder();
    JpegDecoder(const JpegDecoder&) = delete;
    JpegDecoder& operator=(const JpegDecoder&) = delete;

    // Reads the header only; false when the bytes are no readable JPEG.
    bool ReadInfo(std::span<const uint8_t> jpeg, JpegInfo& info,
                  Warnings warnings = Warnings::kRefuse);

    // Decodes `jpeg` at scale numerator/8 (1..8; 8 is full size) into
    // `pixels`, rows `stride` pixels apart. Nothing is written when the
    // scaled picture would need more than pixels.size() pixels or is wider
    // than the stride.
    DecodeResult Decode(std::span<const uint8_t> jpeg, int scaleNumerator,
                        std::span<uint32_t> pixels, int stride,
                        Warnings warnings = Warnings::kRefuse);

    // The smallest numerator n (1..8) for which the picture scaled by n/8
    // still covers a target of targetWidth x targetHeight; 8 when the target
    // is as large as the picture or larger.
    static int ScaleFor(int width, int height, int targetWidth, int targetHeight);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pv::imagekit
