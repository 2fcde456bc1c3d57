#include "video_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "codec/colour.h"
#include "codec/postfilter.h"
#include "codec/sequence_search.h"
#include "codec/surface_conversion.h"

namespace pv::codec {

namespace {

// Post-filter pair (luminance, chrominance level) of each decode-region mode.
constexpr std::array<std::array<uint8_t, 2>, 10> kFilterPairs = {{
    {0, 0},
    {1, 0},
    {1, 1},
    {2, 0},
    {2, 1},
    {2, 2},
    {3, 0},
    {3, 1},
    {3, 2},
    {3, 3},
}};

}  // namespace

VideoDecoder::VideoDecoder(uint8_t readerFormat, uint8_t writerFormat, uint8_t compactMacroblocks,
                           const SequenceParams* params)
    : params_(params != nullptr ? *params
                                : DefaultSequenceParams(readerFormat, compactMacroblocks)) {
    CreateStreamReader(&scanner_, &params_, &scanInfo_, &scanWorkArea_);
    CreateStreamReader(&reader_, &params_, &pictureInfo_, &workArea_);
    CreateStreamWriter(&writer_, &params_, &pictureInfo_, &workArea_,
                       static_cast<int8_t>(writerFormat));
    scanInfo_ = PictureInfo{};
    scanWorkArea_ = ReaderWorkArea{};
    SetDecodeLevels(-1, -1, nullptr);
}

VideoDecoder::~VideoDecoder() = default;

int VideoDecoder::FindSequenceHeader(SequenceParams* paramsOut, int32_t* headerBytesOut,
                                     uint8_t* writerOutput, int32_t* consumedOut,
                                     std::span<const uint8_t> data) {
    if (!Usable())
        return kStartCodeNotFound;
    if (!data.empty()) {
        const SequenceSearchResult found = codec::FindSequenceHeader(*reader_, data);
        if (found.status != kDone) {
            synced_ = false;
            return kStartCodeNotFound;
        }
        const auto header = data.subspan(found.headerStart, found.headerBytes);
        lastHeader_.assign(header.begin(), header.end());
        queue_.Restart(0);
        synced_ = true;
    } else if (!synced_ || lastHeader_.empty()) {
        return kStartCodeNotFound;
    }
    int32_t headerBytes = 0;
    if (writerOutput != nullptr && (writeFlags_ & 0x01) == 0 && writer_ != nullptr) {
        // The re-emit output has no size at this interface: the writer gets no
        // room and stores nothing; it still counts what it would write.
        writer_->ResetOutput({});
        writer_->WriteSequenceHeader();
        headerBytes = static_cast<int32_t>(writer_->bitsWritten() / 8);
    }
    if (headerBytesOut != nullptr)
        *headerBytesOut = headerBytes;
    if (paramsOut != nullptr)
        *paramsOut = params_;
    if (consumedOut != nullptr)
        *consumedOut = static_cast<int32_t>(lastHeader_.size());
    lastWrittenTicks_ = 0.0;
    anchorTicks_ = params_.pictureTypes == 3 ? 1.0 : 0.0;
    return kDone;
}

int VideoDecoder::Configure(uint8_t pixelFormat, int8_t level, int8_t writeLevel,
                            const DecodeRect* rect, const int32_t* queueThresholds,
                            int32_t showValue, std::span<const int8_t> showMask, int32_t strideMb) {
    if (!synced_)
        return kNotSynchronised;
    const int w = params_.widthMb;
    const int h = params_.heightMb;
    if (w < kMinPictureMb || h < kMinPictureMb || w > kMaxWidthMb || h > kMaxHeightMb) {
        configured_ = false;
        return kNotSynchronised;
    }
    pictureInfo_ = PictureInfo{};
    workArea_ = ReaderWorkArea{};
    if (queueThresholds != nullptr) {
        // The caller's values plus 2, stopping at the largest int.
        for (int i = 0; i < 5; ++i)
            queueThresholds_[i] = queueThresholds[i] > std::numeric_limits<int32_t>::max() - 2
                                      ? std::numeric_limits<int32_t>::max()
                                      : queueThresholds[i] + 2;
    }
    outputTicks_ = 0.0;
    widthMb_ = w;
    heightMb_ = h;
    pixelFormat_ = pixelFormat;
    showValue_ = showValue;
    strideMb_ = std::max(strideMb, w);
    showMask_.assign(showMask.begin(), showMask.end());
    macroblockInfo_.assign(static_cast<std::size_t>(w) * h, MacroblockIndexEntry{});
    records_.assign(static_cast<std::size_t>(w) * 2, MacroblockRecord{});
    frame_.Configure(w, h);
    filterPicture_.Resize(w, h);
    quantisers_.assign(static_cast<std::size_t>(w) * h, 1);
    shown_.assign(static_cast<std::size_t>(w) * h, 1);
    frameStore_.emplace(w, h, pixelFormat);
    configured_ = true;
    SetDecodeLevels(level, writeLevel, rect);
    queue_.Rewind();
    ring_.SetReadPosition(queue_.Oldest().start);
    return kDone;
}

void VideoDecoder::SetDecodeLevels(int8_t level, int8_t writeLevel, const DecodeRect* rect) {
    if (level == -2) {
        level_ = 3;
    } else if (level != -1) {
        level_ = level;
    }
    if (writeLevel == -2) {
        writeLevel_ = 3;
    } else if (writeLevel != -1) {
        writeLevel_ = writeLevel;
    }
    const int w = params_.widthMb;
    const int h = params_.heightMb;
    DecodeRect whole{0, 0, 0, w * 16, h * 16};
    const DecodeRect& r = rect != nullptr ? *rect : whole;
    if (r.mode >= 0 && r.mode <= 9) {
        lumaFilterLevel_ = kFilterPairs[r.mode][0];
        chromaFilterLevel_ = kFilterPairs[r.mode][1];
    }
    if (w < 2 || h < 2) {
        regionX0_ = regionY0_ = 0;
        regionX1_ = std::max(w - 1, 0);
        regionY1_ = std::max(h - 1, 0);
        return;
    }
    const auto span = [](int32_t start, int32_t size, int count, int32_t* lo, int32_t* hi) {
        const int64_t first = static_cast<int64_t>(start) >> 4;
        *lo = static_cast<int32_t>(std::clamp<int64_t>(first, 0, count - 2));
        const int64_t last = (static_cast<int64_t>(start) + size - 1) >> 4;
        *hi = static_cast<int32_t>(std::clamp<int64_t>(last, *lo + 1, count - 1));
    };
    span(r.x, r.width, w, &regionX0_, &regionX1_);
    span(r.y, r.height, h, &regionY0_, &regionY1_);
}

int VideoDecoder::SetOption(int32_t flags) {
    writeFlags_ = flags;
    return flags;
}

bool VideoDecoder::ShowMacroblock(int column, int row) const {
    if (showMask_.empty())
        return true;
    const std::size_t index = static_cast<std::size_t>(row) * strideMb_ + column;
    return index < showMask_.size() && showMask_[index] == showValue_;
}

std::span<const uint8_t> VideoDecoder::RingPicture(std::size_t limit) const {
    const std::size_t start = queue_.Oldest().start;
    std::size_t end = ring_.WritePosition();
    const int next = (queue_.ReadIndex() + 1) % PictureQueue::kEntries;
    const bool hasNext = queue_.Count() >= 2;
    if (hasNext && queue_.At(next).start > start) {
        end = queue_.At(next).start;
    } else if (start > ring_.WritePosition()) {
        // Above a wrap: the picture ends where the moved picture used to start.
        end = std::max(wrapEnd_, start);
    }
    end = std::min(end, InputRing::kStorage);
    const std::size_t size = std::min(end - std::min(start, end), limit);
    return {ring_.Data() + start, size};
}

int VideoDecoder::DecodePicture(double* outputSecondsOut, uint8_t* surface, int32_t pitch,
                                PictureInfo* infoOut, int32_t length, int32_t* writeCounts,
                                uint8_t* writerOutput, int32_t* consumedOut, const uint8_t* data) {
    return Decode(Window::Whole, outputSecondsOut, surface, pitch, infoOut, length, writeCounts,
                  writerOutput, consumedOut, data);
}

int VideoDecoder::DecodeNextPicture(double* outputSecondsOut, uint8_t* surface, int32_t pitch,
                                    PictureInfo* infoOut, int32_t* writeCounts,
                                    uint8_t* writerOutput, int32_t* consumedOut,
                                    std::span<const uint8_t> data) {
    const auto window = data.first(std::min(data.size(), kNextPictureWindow));
    return Decode(Window::Next, outputSecondsOut, surface, pitch, infoOut,
                  static_cast<int64_t>(window.size()), writeCounts, writerOutput, consumedOut,
                  data.empty() ? nullptr : window.data());
}

int VideoDecoder::Decode(Window windowKind, double* outputSecondsOut, uint8_t* surface,
                         int32_t pitch, PictureInfo* infoOut, int64_t length, int32_t* writeCounts,
                         uint8_t* writerOutput, int32_t* consumedOut, const uint8_t* data) {
    if (!synced_ || !Usable())
        return kNotSynchronised;
    if (!configured_)
        return kNotSynchronised;
    const bool ringMode = data == nullptr;
    std::span<const uint8_t> input;
    if (ringMode) {
        if (!ring_.Allocated() || queue_.Count() < queueThresholds_[0])
            return kNeedMoreData;
        queueThresholds_[0] = 2;
        const std::size_t limit = windowKind == Window::Next
                                      ? kNextPictureWindow
                                      : static_cast<std::size_t>(std::max<int64_t>(length, 0));
        input = RingPicture(limit);
    } else {
        if (length <= 0)
            return kStartCodeNotFound;
        input = {data, static_cast<std::size_t>(length)};
    }

    // Headers: a sequence header or group header in front of the picture is
    // consumed; only the picture header is required.
    reader_->SetInput(input);
    int64_t position = 0;
    reader_->ReadSequenceHeader(&position);
    reader_->ReadGroupHeader(&position, streamText_);
    // A picture that cannot be decoded still moves the ring on, or the same
    // picture would be tried for ever.
    const auto skipRingPicture = [&](int result) {
        if (ringMode) {
            queue_.Advance();
            ring_.SetReadPosition(queue_.Oldest().start);
        }
        return result;
    };
    if (reader_->ReadPictureHeader(&position) != kDone)
        return skipRingPicture(kStartCodeNotFound);
    if (params_.widthMb != widthMb_ || params_.heightMb != heightMb_) {
        // A new picture size takes effect at the next Configure; the buffers
        // have the old size, so nothing of this picture is decoded.
        return skipRingPicture(kNothingDelivered);
    }
    const uint8_t type = pictureInfo_.type;
    const bool reemitWanted = writerOutput != nullptr && writer_ != nullptr;
    if (reemitWanted)
        writer_->ResetOutput({});

    // Level control.
    int l = std::min<int>(level_, 3);
    if (ringMode) {
        const int count = queue_.Count();
        for (int i = 1; i < 5; ++i) {
            if (count > queueThresholds_[i])
                --l;
        }
        if (type != kPictureI && l >= ringLevel_)
            l = ringLevel_;
        l = std::max(l, 0);
        ringLevel_ = static_cast<int8_t>(l);
    }
    const bool decode = type != kPictureNotCoded && l > type;
    const int typeFlag = type == kPictureI ? 0x20 : type == kPictureP ? 0x40 : 0x80;
    const bool reemit = type != kPictureNotCoded && reemitWanted && writeLevel_ > type &&
                        (writeFlags_ & typeFlag) == 0;

    // Output time.
    double t = 0.0;
    if (type == kPictureI || type == kPictureP) {
        if (params_.pictureTypes < 3)
            anchorTicks_ = pictureInfo_.ticks;
        t = anchorTicks_;
    } else {
        t = pictureInfo_.ticks;
    }
    const int rowBytes = 16 * widthMb_ * BytesPerPixel(pixelFormat_);
    uint8_t* target =
        decode && surface != nullptr && std::abs(static_cast<int64_t>(pitch)) >= rowBytes ? surface
                                                                                          : nullptr;
    if (target != nullptr) {
        target = frameStore_->Submit(t, target, pitch);
    }
    pictureInfo_.quantSum = 0.0;

    if (reemit && type == kPictureI && (writeFlags_ & 0x02) == 0) {
        writer_->WriteGroupHeader(streamText_[0] != 0 ? streamText_.data() : userText_.data());
    }

    bool delivered = false;
    if (type != kPictureNotCoded && (decode || reemit || consumedOut != nullptr)) {
        if (decode) {
            FrameSetup setup;
            setup.type = type;
            const PictureCoding coding = reader_->Coding();
            setup.time = coding.displayTime;
            setup.rounding = type == kPictureP ? coding.roundingType : 0;
            if (coding.weightingMatrices) {
                setup.method = QuantMethod::Mpeg;
                setup.intraMatrix = params_.intraMatrix.data();
                setup.nonIntraMatrix = params_.nonIntraMatrix.data();
            }
            frame_.BeginPicture(setup);
        }
        const int64_t bitLimit = static_cast<int64_t>(input.size()) * 8;
        std::fill(records_.begin(), records_.end(), MacroblockRecord{});
        bool damaged = false;
        for (int row = 0; row < heightMb_ && !damaged; ++row) {
            MacroblockRecord* current = records_.data() + (row & 1) * widthMb_;
            MacroblockRecord* above = records_.data() + ((row + 1) & 1) * widthMb_;
            for (int column = 0; column < widthMb_; ++column) {
                // The reader overwrites the whole record but its position.
                MacroblockRecord& mb = current[column];
                mb.column = column;
                mb.row = row;
                const MacroblockRecord* aboveLeft =
                    row > 0 && column > 0 ? &above[column - 1] : nullptr;
                const MacroblockRecord* aboveRec = row > 0 ? &above[column] : nullptr;
                const MacroblockRecord* aboveRight =
                    row > 0 && column + 1 < widthMb_ ? &above[column + 1] : nullptr;
                const MacroblockRecord* left = column > 0 ? &current[column - 1] : nullptr;
                position = reader_->ReadMacroblock(aboveLeft, aboveRec, aboveRight, left, &mb);
                pictureInfo_.quantSum += mb.quantiser;
                if (mb.damaged) {
                    // An invalid code: nothing after it can be read; the rest
                    // of the picture stays as it was.
                    damaged = true;
                    break;
                }
                const std::size_t index = static_cast<std::size_t>(row) * widthMb_ + column;
                if (mb.startsPacket && decode)
                    frame_.SetPacketStart(static_cast<int>(index));
                if (reemit) {
                    if (index == 0 && (writeFlags_ & 0x04) == 0)
                        writer_->WritePictureHeader();
                    writer_->WriteMacroblock(aboveLeft, aboveRec, aboveRight, left, &mb,
                                             &macroblockInfo_[index]);
                }
                if (decode) {
                    frame_.ReconstructMacroblock(mb, workArea_);
                    quantisers_[index] = mb.quantiser;
                    shown_[index] = ShowMacroblock(column, row) ? 1 : 0;
                }
                // Data ended: the rest of the picture stays as it was.
                if (reader_->Overrun() || position > bitLimit)
                    break;
            }
            if (reader_->Overrun() || position > bitLimit)
                break;
        }
        if (decode && target != nullptr) {
            EmitPicture(target, pitch, type != kPictureB && params_.pictureTypes == 3);
            frameStore_->GetOutput(&outputTicks_);
            delivered = true;
        }
        pictureInfo_.quantSum /= static_cast<double>(widthMb_) * heightMb_;
    }

    reader_->AlignToByte(&position);
    if (consumedOut != nullptr)
        *consumedOut = static_cast<int32_t>(position / 8);
    if (ringMode && synced_) {
        queue_.Advance();
        ring_.SetReadPosition(queue_.Oldest().start);
    }
    if (writeCounts != nullptr)
        writeCounts[0] = 0;
    if (reemit)
        WriteCounts(writeCounts, t);
    if ((type == kPictureI || type == kPictureP) && params_.pictureTypes == 3) {
        anchorTicks_ = pictureInfo_.ticks;
    }
    const double rate = params_.rate > 0 ? params_.rate : 1.0;
    if (outputSecondsOut != nullptr)
        *outputSecondsOut = outputTicks_ / rate;
    pictureInfo_.seconds = pictureInfo_.ticks / rate;
    if (infoOut != nullptr)
        *infoOut = pictureInfo_;
    return delivered && outputTicks_ > 0 ? kDone : kNothingDelivered;
}

void VideoDecoder::WriteCounts(int32_t* counts, double t) {
    std::array<int32_t, kWriteCountEntries> internal{};
    int32_t* out = counts != nullptr ? counts : internal.data();
    const int64_t bits = (writeFlags_ & 0x08) != 0 ? reader_->Position() : writer_->FinishPicture();
    out[0] = 1;
    out[1] = static_cast<int32_t>((writeFlags_ & 0x08) != 0 ? bits : bits / 8);
    if (lastWrittenTicks_ > 0) {
        const PictureInfo saved = pictureInfo_;
        pictureInfo_.type = kPictureNotCoded;
        for (double period = lastWrittenTicks_ + 1; period < t; period += 1.0) {
            if (static_cast<std::size_t>(out[0]) + 1 >= kWriteCountEntries)
                break;
            int32_t entry = 0;
            if (writeLevel_ >= 4) {
                const int64_t before = writer_->bitsWritten();
                pictureInfo_.ticks = period;
                if ((writeFlags_ & 0x04) == 0)
                    writer_->WritePictureHeader();
                if ((writeFlags_ & 0x08) == 0)
                    writer_->FinishPicture();
                entry = static_cast<int32_t>((writer_->bitsWritten() - before) / 8);
            }
            out[++out[0]] = entry;
        }
        pictureInfo_ = saved;
    }
    lastWrittenTicks_ = t;
}

void VideoDecoder::EmitPicture(uint8_t* surface, int32_t pitch, bool delayedReference) {
    YuvPicture& shown = delayedReference ? frame_.OlderReference() : frame_.Current();
    YuvPicture* source = &shown;
    const bool filtersOn = lumaFilterLevel_ != 0 || chromaFilterLevel_ != 0;
    if (filtersOn) {
        std::memcpy(const_cast<uint8_t*>(filterPicture_.Data()), shown.Data(), shown.Size());
        const FilterRegion region{regionX0_, regionX1_, regionY0_, regionY1_};
        for (int row = 0; row < heightMb_; ++row) {
            for (int column = 0; column < widthMb_; ++column) {
                const std::size_t index = static_cast<std::size_t>(row) * widthMb_ + column;
                if (shown_[index] == 0)
                    continue;
                if (column < regionX0_ || column > regionX1_ || row < regionY0_ ||
                    row > regionY1_) {
                    continue;
                }
                PostFilterMacroblock(filterPicture_.Y(), filterPicture_.Cb(), filterPicture_.Cr(),
                                     column, row, lumaFilterLevel_, chromaFilterLevel_,
                                     quantisers_[index], region);
            }
        }
        source = &filterPicture_;
    }
    if (!IsWrittenFormat(pixelFormat_))
        return;
    const int bytesPerMb = 16 * BytesPerPixel(pixelFormat_);
    const bool bottomUp = IsBottomUp(pixelFormat_);
    const int firstLine = bottomUp ? 16 * heightMb_ - 1 : 0;
    const PlaneRef y = source->Y();
    const PlaneRef cb = source->Cb();
    const PlaneRef cr = source->Cr();
    for (int row = 0; row < heightMb_; ++row) {
        const int64_t line = bottomUp ? firstLine - 16 * row : 16 * row;
        uint8_t* rowTarget = surface + line * pitch;
        for (int column = 0; column < widthMb_; ++column) {
            if (shown_[static_cast<std::size_t>(row) * widthMb_ + column] == 0)
                continue;
            const MacroblockSamples samples{y.At(16 * column, 16 * row), y.stride,
                                            cb.At(8 * column, 8 * row), cr.At(8 * column, 8 * row),
                                            cb.stride};
            WriteMacroblock(samples, pixelFormat_, rowTarget + column * bytesPerMb, pitch);
        }
    }
}

int VideoDecoder::RepeatLastPicture(uint8_t* surface, int32_t pitch) {
    if (!synced_) {
        return kNotSynchronised;
    }
    if (!configured_ || !frameStore_) {
        return kNothingDelivered;
    }
    return frameStore_->RepeatLast(surface, pitch) != nullptr ? kDone : kNothingDelivered;
}

int VideoDecoder::CopyPictureRgb(uint8_t* dst, bool threeBytes) {
    if (dst == nullptr || !configured_)
        return kNeedMoreData;
    YuvPicture& picture = frame_.OlderReference();
    const int bpp = threeBytes ? 3 : 4;
    const int width = 16 * widthMb_;
    const int lines = 16 * heightMb_;
    const PlaneRef y = picture.Y();
    const PlaneRef cb = picture.Cb();
    const PlaneRef cr = picture.Cr();
    for (int n = 0; n < lines; ++n) {
        uint8_t* out = dst + static_cast<std::size_t>(lines - 1 - n) * width * bpp;
        ConvertLineToBgr(y.At(0, n), cb.At(0, n / 2), cr.At(0, n / 2), width, out, bpp);
    }
    return kDone;
}

int VideoDecoder::CopyPictureYuv(uint8_t* dst) {
    if (dst == nullptr || !configured_)
        return kNeedMoreData;
    YuvPicture& picture = frame_.OlderReference();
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
