// The renderer's decoder of MPEG-4 pictures: finds the stream's sequence
// header in a first picture, is configured for the player's surface, and
// then decodes one picture per call straight into that surface. The suite's
// codec is reached only here; tests hand the renderer decoders of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace pv::viewercontrol {

// The picture size a sequence header gives, in macroblocks of 16 x 16.
struct SequenceSize {
    int widthMb = 0;
    int heightMb = 0;
};

class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;

    // Searches the first bytes of `picture` for a sequence header; its size,
    // or nothing when there is none.
    virtual std::optional<SequenceSize> FindSequenceHeader(std::span<const uint8_t> picture) = 0;
    // Prepares decoding into surfaces of the pixel format `surfaceFormat`
    // (the codec's format code).
    virtual void Configure(uint8_t surfaceFormat) = 0;
    // Decodes `picture` into `surface` (rows `pitch` bytes apart). A decoder
    // may hold a picture back until the next one (pictures may follow in
    // another order than they are shown): then no picture results although
    // nothing failed. The bytes behind the picture must be readable (a video
    // body carries spare bytes for the reader's look-ahead).
    enum class Result { kPicture, kNoPicture, kFailed };
    virtual Result DecodePicture(std::span<const uint8_t> picture, uint8_t* surface,
                                 int32_t pitch) = 0;
};

// True when an MPEG-4 picture begins with a start code (00 00 01).
bool StartsWithStartCode(std::span<const uint8_t> picture);
// True when it opens a sequence: begins with 00 00 01 00 (a video object) or
// 00 00 01 B3 (a visual object sequence).
bool OpensSequence(std::span<const uint8_t> picture);

// The post-filter the viewer decodes with: deblocking of luminance and
// chrominance across both edge directions, no deringing.
inline constexpr int8_t kViewerPostFilter = 5;

// A decoder of MPEG-4 visual streams by the suite's codec with the given
// post-filter mode (0 to 9); null when the decoder could not be made.
std::unique_ptr<PictureDecoder> MakeMpeg4Decoder(int8_t postFilterMode = kViewerPostFilter);

}  // namespace pv::viewercontrol
