/*
 * Adapts the codec's video decoder to the PictureDecoder interface, reducing its result codes to
 * the few outcomes the renderer tells apart. MakeMpeg4Decoder creates the codec object and hands
 * its ownership to the adapter. The two start code checks look only at the leading bytes and need
 * no decoder.
 */
#include "viewercontrol/render/picture_decoder.h"

#include <utility>

#include "codec/records.h"
#include "codec/video_decoder.h"

namespace pv::viewercontrol {

namespace {

// The MPEG-4 visual stream reader of the codec.
constexpr uint8_t kMpeg4Reader = 4;

class Mpeg4Decoder final : public PictureDecoder {
public:
    Mpeg4Decoder(codec::VideoDecoderPtr decoder, int8_t postFilterMode)
        : decoder_(std::move(decoder)), postFilterMode_(postFilterMode) {}

    std::optional<SequenceSize> FindSequenceHeader(std::span<const uint8_t> picture) override {
        const codec::SequenceFound found = decoder_->FindSequenceHeader(picture);
        if (found.result != codec::kDone)
            return std::nullopt;
        return SequenceSize{found.params.widthMb, found.params.heightMb};
    }

    void Configure(uint8_t surfaceFormat) override {
        // Every picture type decoded, none re-emitted, the whole picture.
        codec::DecodeRect region = codec::kWholePicture;
        // The mode given at construction travels in a copy of the region, so it applies again at
        // every Configure.
        region.mode = postFilterMode_;
        decoder_->Configure({.pixelFormat = surfaceFormat, .rect = region});
    }

    Result DecodePicture(std::span<const uint8_t> picture, uint8_t* surface,
                         int32_t pitch) override {
        switch (decoder_->DecodePicture({.picture = picture, .surface = surface, .pitch = pitch})
                    .result) {
            case codec::kDone:
                return Result::kPicture;
            // Kept apart from failure because a picture held back is no error; every other code
            // counts as failed.
            case codec::kNothingDelivered:
                return Result::kNoPicture;
            default:
                return Result::kFailed;
        }
    }

private:
    codec::VideoDecoderPtr decoder_;
    int8_t postFilterMode_;
};

}  // namespace

bool StartsWithStartCode(std::span<const uint8_t> picture) {
    return picture.size() >= 3 && picture[0] == 0 && picture[1] == 0 && picture[2] == 1;
}

bool OpensSequence(std::span<const uint8_t> picture) {
    // The size check comes first, so the fourth byte is read only when present: 00 00 01 alone is
    // a start code but opens no sequence.
    return picture.size() >= 4 && StartsWithStartCode(picture) &&
           (picture[3] == 0x00 || picture[3] == 0xB3);
}

std::unique_ptr<PictureDecoder> MakeMpeg4Decoder(int8_t postFilterMode) {
    codec::VideoDecoderPtr decoder = codec::CreateVideoDecoder(kMpeg4Reader);
    // Checked here because the adapter's methods use decoder_ without testing it.
    if (decoder == nullptr)
        return nullptr;
    return std::make_unique<Mpeg4Decoder>(std::move(decoder), postFilterMode);
}

}  // namespace pv::viewercontrol
