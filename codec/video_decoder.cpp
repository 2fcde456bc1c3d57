/*
 * Drives one video stream from header search to finished surface. FindSequenceHeader synchronises
 * the input and Configure sizes the buffers from the parameters; DecodePicture returns without
 * work until the input is in step and Configure has succeeded. The picture decoder and the re-emit
 * writer are given pointers to the same params_, pictureInfo_ and workArea_, so these records
 * carry header data from reading to writing and to the output times. They have to be assigned in
 * place and stay at their addresses as long as the decoder lives.
 */
#include "codec/video_decoder.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "codec/sequence_search.h"

namespace pv::codec {

// The initialiser order matters: params_ is filled before pictures_ and input_ receive its
// address, and input_ also needs the reader that pictures_ has made. Keep the members declared in
// this order, because C++ initialises them in declaration order.
VideoDecoder::VideoDecoder(uint8_t readerFormat, uint8_t writerFormat, uint8_t compactMacroblocks,
                           const SequenceParams* params)
    : params_(params != nullptr ? *params
                                : DefaultSequenceParams(readerFormat, compactMacroblocks)),
      pictures_(&params_, &pictureInfo_, &workArea_),
      input_(&params_, pictures_.Reader()) {
    CreateStreamWriter(&writer_, &params_, &pictureInfo_, &workArea_,
                       static_cast<int8_t>(writerFormat));
    SetDecodeLevels(kKeepLevel, kKeepLevel);
}

VideoDecoder::~VideoDecoder() = default;

SequenceFound VideoDecoder::FindSequenceHeader(std::span<const uint8_t> data,
                                               std::span<uint8_t> writerOutput) {
    SequenceFound found;
    if (!Usable())
        return found;
    if (!data.empty()) {
        const SequenceSearchResult search = codec::FindSequenceHeader(*pictures_.Reader(), data);
        if (search.status != kDone) {
            input_.LoseSynchronisation();
            return found;
        }
        // From here LastHeader() stands for the header just found, and its size is what
        // headerBytes reports, also on a later call with empty data.
        input_.SynchronisedOn(data.subspan(search.headerStart, search.headerBytes));
    } else if (!input_.Synced() || input_.LastHeader().empty()) {
        return found;
    }
    if (!writerOutput.empty() && !writeFlags_.Has(WriteFlag::kNoSequenceHeader) &&
        writer_ != nullptr) {
        writer_->ResetOutput(writerOutput);
        writer_->WriteSequenceHeader();
        // The flush comes before the count is taken, so that bitsWritten() is a whole number of
        // bytes and includes the header's last bits.
        writer_->AlignAndFlush();
        reemitComplete_ = !writer_->Overflowed();
        found.writtenBytes = static_cast<int32_t>(writer_->bitsWritten() / 8);
    }
    found.result = kDone;
    found.params = params_;
    found.headerBytes = static_cast<int32_t>(input_.LastHeader().size());
    // Zero makes WriteCounts skip the filler pictures until a re-emitted picture has set a time,
    // since there is no earlier picture to measure a gap from.
    lastWrittenTicks_ = 0.0;
    anchorTicks_ = params_.pictureTypes == 3 ? 1.0 : 0.0;
    return found;
}

Result VideoDecoder::Configure(const DecoderSetup& setup) {
    if (!input_.Synced())
        return kNotSynchronised;
    const int w = params_.widthMb;
    const int h = params_.heightMb;
    // The limits are checked before any buffer is sized. Clearing configured_ keeps DecodePicture
    // and the copy methods away from buffers of an earlier size.
    if (w < kMinPictureMb || h < kMinPictureMb || w > kMaxWidthMb || h > kMaxHeightMb) {
        configured_ = false;
        return kNotSynchronised;
    }
    pictureInfo_ = PictureInfo{};
    workArea_ = ReaderWorkArea{};
    if (setup.queueThresholds)
        levels_.SetQueueThresholds(setup.queueThresholds->data());
    outputTicks_ = 0.0;
    pictures_.Configure(w, h, setup.showMask, setup.showValue, setup.strideMb);
    output_.Configure(w, h, setup.pixelFormat);
    configured_ = true;
    SetDecodeLevels(setup.level, setup.writeLevel, setup.rect);
    input_.Rewind();
    return kDone;
}

// Without a rectangle the whole picture is used, in pixels: 45 x 36 macroblocks give 720 x 576.
// Configure calls this again because the size used by the constructor's call may have changed
// since.
void VideoDecoder::SetDecodeLevels(int8_t level, int8_t writeLevel,
                                   std::optional<DecodeRect> rect) {
    levels_.SetLevels(level, writeLevel);
    const int w = params_.widthMb;
    const int h = params_.heightMb;
    const DecodeRect whole{0, 0, 0, w * 16, h * 16};
    ApplyDecodeRect(rect.value_or(whole), w, h, &output_.PostFilter());
}

WriteFlags VideoDecoder::SetOption(WriteFlags flags) {
    // Replaces the whole set; flags from an earlier call that are not passed again are off.
    writeFlags_ = flags;
    return flags;
}

Result VideoDecoder::PushInput(std::span<const uint8_t> data) {
    if (!Usable() || data.empty())
        return kNeedMoreData;
    // The length is capped before the narrowing cast. Of a longer span only the first 2147483647
    // bytes are pushed in this call.
    return input_.Push(data.data(), static_cast<int32_t>(std::min<std::size_t>(
                                        data.size(), std::numeric_limits<int32_t>::max())));
}

// PushInput turns empty data away before it reaches the input, so a caller's empty piece cannot
// trigger the null push made here.
void VideoDecoder::ResetInput() {
    if (Usable())
        input_.Push(nullptr, 0);
}

InputFill VideoDecoder::GetInputFill() const {
    return {input_.FillMegabytes(), input_.Queued()};
}

double VideoDecoder::OutputTime(uint8_t type) {
    if (type != kPictureI && type != kPictureP)
        return pictureInfo_.ticks;
    if (params_.pictureTypes < 3)
        anchorTicks_ = pictureInfo_.ticks;
    return anchorTicks_;
}

PictureOutcome VideoDecoder::DecodePicture(const PictureRequest& request) {
    PictureOutcome outcome;
    if (!input_.Synced() || !Usable() || !configured_)
        return outcome;
    const bool ringMode = request.fromRing;
    std::span<const uint8_t> input;
    if (ringMode) {
        // Nothing is taken from the ring yet, so the caller can push more data and ask again.
        if (!input_.HasRing() || input_.Queued() < levels_.PicturesToWaitFor()) {
            outcome.result = kNeedMoreData;
            return outcome;
        }
        levels_.RingPictureTaken();
        input = input_.OldestPicture(
            static_cast<std::size_t>(std::max<int32_t>(request.ringWindow, 0)));
    } else {
        input = request.picture;
        if (input.empty()) {
            outcome.result = kStartCodeNotFound;
            return outcome;
        }
    }

    // Headers: a sequence header or group header in front of the picture is
    // consumed; only the picture header is required. A picture that cannot
    // be decoded still moves the ring on, or the same picture would be tried
    // for ever.
    const auto skipRingPicture = [&](Result result) {
        if (ringMode)
            input_.ConsumeOldest();
        outcome.result = result;
        return outcome;
    };
    if (pictures_.ReadHeaders(input, streamText_) != kDone)
        return skipRingPicture(kStartCodeNotFound);
    // ReadHeaders may have replaced params_ through the shared pointer, while pictures_ still has
    // the size given to it by Configure.
    if (params_.widthMb != pictures_.WidthMb() || params_.heightMb != pictures_.HeightMb()) {
        // A new picture size takes effect at the next Configure; the buffers
        // have the old size, so nothing of this picture is decoded.
        return skipRingPicture(kNothingDelivered);
    }
    const uint8_t type = pictureInfo_.type;
    const bool reemitWanted = !request.writerOutput.empty() && writer_ != nullptr;
    if (reemitWanted)
        writer_->ResetOutput(request.writerOutput);
    // A picture passed in directly has no queue behind it, which -1 tells the level control in
    // place of a queue length.
    const bool decode = levels_.Decodes(type, ringMode ? input_.Queued() : -1);
    const bool reemit = reemitWanted && levels_.Reemits(type, writeFlags_);

    const double t = OutputTime(type);
    // A picture that is not decoded leaves target null, and that alone keeps Emit from running
    // further down.
    uint8_t* target = decode ? output_.Submit(t, request.surface, request.pitch) : nullptr;
    pictureInfo_.quantSum = 0.0;
    if (reemit) {
        writer_->SetCoding(pictures_.Reader()->Coding());
        if (type == kPictureI && !writeFlags_.Has(WriteFlag::kNoGroupHeader))
            writer_->WriteGroupHeader(streamText_[0] != 0 ? streamText_.data() : userText_.data());
    }

    bool delivered = false;
    // measureLength forces the macroblocks to be read even if nobody wants the picture, because
    // consumedBytes is taken from where the reader stops. Without any of the three reasons it
    // reflects only the position left by the header reading.
    if (type != kPictureNotCoded && (decode || reemit || request.measureLength)) {
        pictures_.DecodeMacroblocks({decode, reemit ? writer_.get() : nullptr,
                                     !writeFlags_.Has(WriteFlag::kNoPictureHeaders)});
        if (target != nullptr) {
            // With B pictures, an I or P picture shows the reference before it.
            const bool delayedReference = type != kPictureB && params_.pictureTypes == 3;
            outputTicks_ =
                output_.Emit(pictures_.DisplayPicture(delayedReference), pictures_.Quantisers(),
                             pictures_.Shown(), target, request.pitch);
            delivered = true;
        }
    }

    int64_t position = 0;
    pictures_.Reader()->AlignToByte(&position);
    outcome.consumedBytes = static_cast<int32_t>(position / 8);
    // Only now may the ring give the picture up: input is a view of it, and the reader has been
    // working on that view until here.
    if (ringMode)
        input_.ConsumeOldest();
    // Tells the caller that there are no entries; WriteCounts overwrites it when the picture is
    // re-emitted.
    if (!request.writeCounts.empty())
        request.writeCounts[0] = 0;
    if (reemit)
        WriteCounts(request.writeCounts, t);
    if ((type == kPictureI || type == kPictureP) && params_.pictureTypes == 3)
        anchorTicks_ = pictureInfo_.ticks;
    // A rate of zero or less would spoil the divisions, so ticks then count as seconds. At rate
    // 25, 50 ticks give 2.0 seconds.
    const double rate = params_.rate > 0 ? params_.rate : 1.0;
    outcome.outputSeconds = outputTicks_ / rate;
    pictureInfo_.seconds = pictureInfo_.ticks / rate;
    outcome.info = pictureInfo_;
    outcome.result = delivered && outputTicks_ > 0 ? kDone : kNothingDelivered;
    return outcome;
}

// Fills the table as out[0] = number of entries, out[1] = this picture, out[2] onwards = one entry
// per skipped period. With the last written time at 4 and t at 7, periods 5 and 6 are filled in
// and out[0] ends at 3. A table of fewer than two entries is replaced by a local one, so the
// filler pictures are still written.
void VideoDecoder::WriteCounts(std::span<int32_t> counts, double t) {
    std::array<int32_t, kWriteCountEntries> internal{};
    const std::span<int32_t> out = counts.size() >= 2 ? counts : std::span<int32_t>(internal);
    const bool readerBits = writeFlags_.Has(WriteFlag::kCountReaderBits);
    if (!readerBits)
        writer_->FinishPicture();
    // DecodePicture reset the writer's output before this picture, so the total is the picture's
    // own. FinishPicture must have run first. With kCountReaderBits the entry holds bits read,
    // otherwise bytes written.
    const int64_t pictureBits =
        readerBits ? pictures_.Reader()->Position() : writer_->bitsWritten();
    out[0] = 1;
    out[1] = static_cast<int32_t>(readerBits ? pictureBits : pictureBits / 8);
    if (lastWrittenTicks_ > 0) {
        // The writer takes its header fields from pictureInfo_, so the fillers borrow the record.
        // It is put back afterwards because DecodePicture still returns it to the caller.
        const PictureInfo saved = pictureInfo_;
        pictureInfo_.type = kPictureNotCoded;
        for (double period = lastWrittenTicks_ + 1; period < t; period += 1.0) {
            // One entry per filler picture, as many as the table holds.
            if (static_cast<std::size_t>(out[0]) + 1 >= out.size())
                break;
            // Below write level 4 the period keeps its entry, with zero bytes.
            int32_t entry = 0;
            if (levels_.WriteLevel() >= 4) {
                const int64_t before = writer_->bitsWritten();
                pictureInfo_.ticks = period;
                if (!writeFlags_.Has(WriteFlag::kNoPictureHeaders))
                    writer_->WritePictureHeader();
                if (!readerBits)
                    writer_->FinishPicture();
                entry = static_cast<int32_t>((writer_->bitsWritten() - before) / 8);
            }
            out[static_cast<std::size_t>(++out[0])] = entry;
        }
        pictureInfo_ = saved;
    }
    // Taken after the fillers, so an overflow in one of them counts as well.
    reemitComplete_ = !writer_->Overflowed();
    lastWrittenTicks_ = t;
}

Result VideoDecoder::RepeatLastPicture(uint8_t* surface, int32_t pitch) {
    if (!input_.Synced())
        return kNotSynchronised;
    if (!configured_)
        return kNothingDelivered;
    return output_.RepeatLast(surface, pitch) ? kDone : kNothingDelivered;
}

Result VideoDecoder::CopyPictureRgb(std::span<uint8_t> dst, bool threeBytes) {
    const int bytesPerPixel = threeBytes ? 3 : 4;
    // Size() counts 4:2:0 samples, 6 for every 4 pixels, so / 6 * 4 turns it into pixels. For 45 x
    // 36 macroblocks, 622080 bytes become 414720 pixels, or 1244160 bytes at three per pixel. A
    // smaller destination is left untouched.
    if (!configured_ || dst.size() < pictures_.OlderReference().Size() / 6 * 4 * bytesPerPixel)
        return kNeedMoreData;
    CopyPictureToBgr(pictures_.OlderReference(), dst.data(), bytesPerPixel);
    return kDone;
}

Result VideoDecoder::CopyPictureYuv(std::span<uint8_t> dst) {
    if (!configured_ || dst.size() < pictures_.OlderReference().Size())
        return kNeedMoreData;
    const YuvPicture& picture = pictures_.OlderReference();
    std::memcpy(dst.data(), picture.Data(), picture.Size());
    return kDone;
}

void VideoDecoder::GetUserRecord(std::span<char, kTextSize> dst) const {
    std::memcpy(dst.data(), streamText_.data(), kTextSize);
}

void VideoDecoder::SetUserRecord(std::span<const char> text) {
    userText_.fill(0);
    // At most 127 characters are taken, so the last byte stays zero and the text is always
    // terminated.
    std::copy_n(text.begin(), std::min(text.size(), kTextSize - 1), userText_.begin());
}

// Returns null both when the object cannot be allocated and when it turns out unusable; in the
// second case the pointer's deleter has already destroyed it.
VideoDecoderPtr CreateVideoDecoder(uint8_t readerFormat, uint8_t writerFormat,
                                   uint8_t compactMacroblocks, const SequenceParams* params) {
    VideoDecoderPtr decoder(
        new (std::nothrow) VideoDecoder(readerFormat, writerFormat, compactMacroblocks, params));
    if (decoder != nullptr && !decoder->Usable())
        decoder.reset();
    return decoder;
}

void DestroyVideoDecoder(VideoDecoder* decoder) {
    std::unique_ptr<VideoDecoder> owned(decoder);
}

}  // namespace pv::codec
