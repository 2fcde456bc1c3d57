#include "viewercontrol/render/picture_decoder.h"

#include "codec/records.h"
#include "codec/video_decoder.h"

namespace pv::viewercontrol {

namespace {

// The MPEG-4 visual stream reader of the codec.
constexpr uint8_t kMpeg4Reader = 4;
// Decode the whole picture (the region is clipped to it).
constexpr int32_t kWholePicture = 4096;
// Decode every picture level; write none.
constexpr int8_t kAllLevels = -2;
constexpr int8_t kNoWriting = 0;

class Mpeg4Decoder final : public PictureDecoder {
public:
    Mpeg4Decoder(codec::VideoDecoder* decoder, int8_t postFilterMode)
        : decoder_(decoder), postFilterMode_(postFilterMode) {}
    ~Mpeg4Decoder() override { codec::DestroyVideoDecoder(decoder_); }
    Mpeg4Decoder(const Mpeg4Decoder&) = delete;
    Mpeg4Decoder& operator=(const Mpeg4Decoder&) = delete;

    std::optional<SequenceSize> FindSequenceHeader(std::span<const uint8_t> picture) override {
        codec::SequenceParams params;
        int32_t position = 0;
        if (decoder_->FindSequenceHeader(&params, nullptr, {}, &position, picture) !=
            codec::kDone) {
            return std::nullopt;
        }
        return SequenceSize{params.widthMb, params.heightMb};
    }

    void Configure(uint8_t surfaceFormat) override {
        const codec::DecodeRect region{postFilterMode_, 0, 0, kWholePicture, kWholePicture};
        decoder_->Configure(surfaceFormat, kAllLevels, kNoWriting, &region, nullptr, 0, {}, -1);
    }

    Result DecodePicture(std::span<const uint8_t> picture, uint8_t* surface,
                         int32_t pitch) override {
        switch (decoder_->DecodePicture(nullptr, surface, pitch, nullptr,
                                        static_cast<int32_t>(picture.size()), {}, {}, nullptr,
                                        picture.data())) {
            case codec::kDone:
                return Result::kPicture;
            case codec::kNothingDelivered:
                return Result::kNoPicture;
            default:
                return Result::kFailed;
        }
    }

private:
    codec::VideoDecoder* decoder_;
    int8_t postFilterMode_;
};

}  // namespace

bool StartsWithStartCode(std::span<const uint8_t> picture) {
    return picture.size() >= 3 && picture[0] == 0 && picture[1] == 0 && picture[2] == 1;
}

bool OpensSequence(std::span<const uint8_t> picture) {
    return picture.size() >= 4 && StartsWithStartCode(picture) &&
           (picture[3] == 0x00 || picture[3] == 0xB3);
}

std::unique_ptr<PictureDecoder> MakeMpeg4Decoder(int8_t postFilterMode) {
    codec::VideoDecoder* decoder = nullptr;
    codec::CreateVideoDecoder(&decoder, kMpeg4Reader, 0, 0, nullptr);
    if (decoder == nullptr || !decoder->Usable()) {
        codec::DestroyVideoDecoder(decoder);
        return nullptr;
    }
    return std::make_unique<Mpeg4Decoder>(decoder, postFilterMode);
}

}  // namespace pv::viewercontrol
