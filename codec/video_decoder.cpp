#include "codec/video_decoder.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "codec/sequence_search.h"

namespace pv::codec {

VideoDecoder::VideoDecoder(uint8_t readerFormat, uint8_t writerFormat, uint8_t compactMacroblocks,
                           const SequenceParams* params)
    : params_(params != nullptr ? *params
                                : DefaultSequenceParams(readerFormat, compactMacroblocks)),
      pictures_(&params_, &pictureInfo_, &workArea_),
      input_(&params_, pictures_.Reader()) {
    CreateStreamWriter(&writer_, &params_, &pictureInfo_, &workArea_,
                       static_cast<int8_t>(writerFormat));
    SetDecodeLevels(-1, -1, nullptr);
}

VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::FindSequenceHeader(SequenceParams* paramsOut, int32_t* headerBytesOut,
                                     std::span<uint8_t> writerOutput, int32_t* consumedOut,
                                     std::span<const uint8_t> data) {
    if (!Usable())
        return kStartCodeNotFound;
    if (!data.empty()) {
        const SequenceSearchResult found = codec::FindSequenceHeader(*pictures_.Reader(), data);
        if (found.status != kDone) {
            input_.LoseSynchronisation();
            return kStartCodeNotFound;
        }
        input_.SynchronisedOn(data.subspan(found.headerStart, found.headerBytes));
    } else if (!input_.Synced() || input_.LastHeader().empty()) {
        return kStartCodeNotFound;
    }
    int32_t headerBytes = 0;
    if (!writerOutput.empty() && (writeFlags_ & 0x01) == 0 && writer_ != nullptr) {
        writer_->ResetOutput(writerOutput);
        writer_->WriteSequenceHeader();
        writer_->AlignAndFlush();
        reemitComplete_ = !writer_->Overflowed();
        headerBytes = static_cast<int32_t>(writer_->bitsWritten() / 8);
    }
    if (headerBytesOut != nullptr)
        *headerBytesOut = headerBytes;
    if (paramsOut != nullptr)
        *paramsOut = params_;
    if (consumedOut != nullptr)
        *consumedOut = static_cast<int32_t>(input_.LastHeader().size());
    lastWrittenTicks_ = 0.0;
    anchorTicks_ = params_.pictureTypes == 3 ? 1.0 : 0.0;
    return kDone;
}

int VideoDecoder::Configure(uint8_t pixelFormat, int8_t level, int8_t writeLevel,
                            const DecodeRect* rect, const int32_t* queueThresholds,
                            int32_t showValue, std::span<const int8_t> showMask, int32_t strideMb) {
    if (!input_.Synced())
        return kNotSynchronised;
    const int w = params_.widthMb;
    const int h = params_.heightMb;
    if (w < kMinPictureMb || h < kMinPictureMb || w > kMaxWidthMb || h > kMaxHeightMb) {
        configured_ = false;
        return kNotSynchronised;
    }
    pictureInfo_ = PictureInfo{};
    workArea_ = ReaderWorkArea{};
    if (queueThresholds != nullptr)
        levels_.SetQueueThresholds(queueThresholds);
    outputTicks_ = 0.0;
    pictures_.Configure(w, h, showMask, showValue, strideMb);
    output_.Configure(w, h, pixelFormat);
    configured_ = true;
    SetDecodeLevels(level, writeLevel, rect);
    input_.Rewind();
    return kDone;
}

void VideoDecoder::SetDecodeLevels(int8_t level, int8_t writeLevel, const DecodeRect* rect) {
    levels_.SetLevels(level, writeLevel);
    const int w = params_.widthMb;
    const int h = params_.heightMb;
    const DecodeRect whole{0, 0, 0, w * 16, h * 16};
    ApplyDecodeRect(rect != nullptr ? *rect : whole, w, h, &output_.PostFilter());
}

int VideoDecoder::SetOption(int32_t flags) {
    writeFlags_ = flags;
    return flags;
}

int VideoDecoder::PushInput(const uint8_t* data, int32_t length) {
    if (!Usable())
        return kNeedMoreData;
    return input_.Push(data, length);
}

double VideoDecoder::GetInputFill(int32_t* queuedOut) const {
    if (queuedOut != nullptr)
        *queuedOut = input_.Queued();
    return input_.FillMegabytes();
}

int VideoDecoder::DecodePicture(double* outputSecondsOut, uint8_t* surface, int32_t pitch,
                                PictureInfo* infoOut, int32_t length,
                                std::span<int32_t> writeCounts, std::span<uint8_t> writerOutput,
                                int32_t* consumedOut, const uint8_t* data) {
    return Decode(outputSecondsOut, surface, pitch, infoOut, length, writeCounts, writerOutput,
                  consumedOut, data);
}

double VideoDecoder::OutputTime(uint8_t type) {
    if (type != kPictureI && type != kPictureP)
        return pictureInfo_.ticks;
    if (params_.pictureTypes < 3)
        anchorTicks_ = pictureInfo_.ticks;
    return anchorTicks_;
}

int VideoDecoder::Decode(double* outputSecondsOut, uint8_t* surface, int32_t pitch,
                         PictureInfo* infoOut, int64_t length, std::span<int32_t> writeCounts,
                         std::span<uint8_t> writerOutput, int32_t* consumedOut,
                         const uint8_t* data) {
    if (!input_.Synced() || !Usable() || !configured_)
        return kNotSynchronised;
    const bool ringMode = data == nullptr;
    std::span<const uint8_t> input;
    if (ringMode) {
        if (!input_.HasRing() || input_.Queued() < levels_.PicturesToWaitFor())
            return kNeedMoreData;
        levels_.RingPictureTaken();
        input = input_.OldestPicture(static_cast<std::size_t>(std::max<int64_t>(length, 0)));
    } else {
        if (length <= 0)
            return kStartCodeNotFound;
        input = {data, static_cast<std::size_t>(length)};
    }

    // Headers: a sequence header or group header in front of the picture is
    // consumed; only the picture header is required. A picture that cannot
    // be decoded still moves the ring on, or the same picture would be tried
    // for ever.
    const auto skipRingPicture = [&](int result) {
        if (ringMode)
            input_.ConsumeOldest();
        return result;
    };
    if (pictures_.ReadHeaders(input, streamText_) != kDone)
        return skipRingPicture(kStartCodeNotFound);
    if (params_.widthMb != pictures_.WidthMb() || params_.heightMb != pictures_.HeightMb()) {
        // A new picture size takes effect at the next Configure; the buffers
        // have the old size, so nothing of this picture is decoded.
        return skipRingPicture(kNothingDelivered);
    }
    const uint8_t type = pictureInfo_.type;
    const bool reemitWanted = !writerOutput.empty() && writer_ != nullptr;
    if (reemitWanted)
        writer_->ResetOutput(writerOutput);
    const bool decode = levels_.Decodes(type, ringMode ? input_.Queued() : -1);
    const bool reemit = reemitWanted && levels_.Reemits(type, writeFlags_);

    const double t = OutputTime(type);
    uint8_t* target = decode ? output_.Submit(t, surface, pitch) : nullptr;
    pictureInfo_.quantSum = 0.0;
    if (reemit) {
        writer_->SetCoding(pictures_.Reader()->Coding());
        if (type == kPictureI && (writeFlags_ & 0x02) == 0)
            writer_->WriteGroupHeader(streamText_[0] != 0 ? streamText_.data() : userText_.data());
    }

    bool delivered = false;
    if (type != kPictureNotCoded && (decode || reemit || consumedOut != nullptr)) {
        pictures_.DecodeMacroblocks(
            {decode, reemit ? writer_.get() : nullptr, (writeFlags_ & 0x04) == 0});
        if (target != nullptr) {
            // With B pictures, an I or P picture shows the reference before it.
            const bool delayedReference = type != kPictureB && params_.pictureTypes == 3;
            outputTicks_ = output_.Emit(pictures_.DisplayPicture(delayedReference),
                                        pictures_.Quantisers(), pictures_.Shown(), target, pitch);
            delivered = true;
        }
    }

    int64_t position = 0;
    pictures_.Reader()->AlignToByte(&position);
    if (consumedOut != nullptr)
        *consumedOut = static_cast<int32_t>(position / 8);
    if (ringMode)
        input_.ConsumeOldest();
    if (!writeCounts.empty())
        writeCounts[0] = 0;
    if (reemit)
        WriteCounts(writeCounts, t);
    if ((type == kPictureI || type == kPictureP) && params_.pictureTypes == 3)
        anchorTicks_ = pictureInfo_.ticks;
    const double rate = params_.rate > 0 ? params_.rate : 1.0;
    if (outputSecondsOut != nullptr)
        *outputSecondsOut = outputTicks_ / rate;
    pictureInfo_.seconds = pictureInfo_.ticks / rate;
    if (infoOut != nullptr)
        *infoOut = pictureInfo_;
    return delivered && outputTicks_ > 0 ? kDone : kNothingDelivered;
}

void VideoDecoder::WriteCounts(std::span<int32_t> counts, double t) {
    std::array<int32_t, kWriteCountEntries> internal{};
    const std::span<int32_t> out = counts.size() >= 2 ? counts : std::span<int32_t>(internal);
    if ((writeFlags_ & 0x08) == 0)
        writer_->FinishPicture();
    const int64_t pictureBits =
        (writeFlags_ & 0x08) != 0 ? pictures_.Reader()->Position() : writer_->bitsWritten();
    out[0] = 1;
    out[1] = static_cast<int32_t>((writeFlags_ & 0x08) != 0 ? pictureBits : pictureBits / 8);
    if (lastWrittenTicks_ > 0) {
        const PictureInfo saved = pictureInfo_;
        pictureInfo_.type = kPictureNotCoded;
        for (double period = lastWrittenTicks_ + 1; period < t; period += 1.0) {
            // One entry per filler picture, as many as the table holds.
            if (static_cast<std::size_t>(out[0]) + 1 >= out.size())
                break;
            int32_t entry = 0;
            if (levels_.WriteLevel() >= 4) {
                const int64_t before = writer_->bitsWritten();
                pictureInfo_.ticks = period;
                if ((writeFlags_ & 0x04) == 0)
                    writer_->WritePictureHeader();
                if ((writeFlags_ & 0x08) == 0)
                    writer_->FinishPicture();
                entry = static_cast<int32_t>((writer_->bitsWritten() - before) / 8);
            }
            out[static_cast<std::size_t>(++out[0])] = entry;
        }
        pictureInfo_ = saved;
    }
    reemitComplete_ = !writer_->Overflowed();
    lastWrittenTicks_ = t;
}

int VideoDecoder::RepeatLastPicture(uint8_t* surface, int32_t pitch) {
    if (!input_.Synced())
        return kNotSynchronised;
    if (!configured_)
        return kNothingDelivered;
    return output_.RepeatLast(surface, pitch) ? kDone : kNothingDelivered;
}

int VideoDecoder::CopyPictureRgb(uint8_t* dst, bool threeBytes) {
    if (dst == nullptr || !configured_)
        return kNeedMoreData;
    CopyPictureToBgr(pictures_.OlderReference(), dst, threeBytes ? 3 : 4);
    return kDone;
}

int VideoDecoder::CopyPictureYuv(uint8_t* dst) {
    if (dst == nullptr || !configured_)
        return kNeedMoreData;
    const YuvPicture& picture = pictures_.OlderReference();
    std::memcpy(dst, picture.Data(), picture.Size());
    return kDone;
}

int VideoDecoder::GetUserRecord(char* dst) const {
    if (dst != nullptr)
        std::memcpy(dst, streamText_.data(), kTextSize);
    return kDone;
}

int VideoDecoder::SetUserRecord(const char* src) {
    if (src == nullptr) {
        userText_[0] = 0;
        return kDone;
    }
    std::memcpy(userText_.data(), src, kTextSize);
    userText_[kTextSize - 1] = 0;
    return kDone;
}

int CreateVideoDecoder(VideoDecoder** out, uint8_t readerFormat, uint8_t writerFormat,
                       uint8_t compactMacroblocks, const SequenceParams* params) {
    if (out == nullptr)
        return kDone;
    auto decoder = std::unique_ptr<VideoDecoder>(
        new (std::nothrow) VideoDecoder(readerFormat, writerFormat, compactMacroblocks, params));
    *out = decoder != nullptr && decoder->Usable() ? decoder.release() : nullptr;
    return kDone;
}

void DestroyVideoDecoder(VideoDecoder* decoder) {
    std::unique_ptr<VideoDecoder> owned(decoder);
}

}  // namespace pv::codec
