#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "codec/level_control.h"
#include "codec/picture_decoder.h"
#include "codec/picture_output.h"
#include "codec/records.h"
#include "codec/stream_input.h"
#include "codec/stream_writer.h"
#include "codec/write_flags.h"

namespace pv::codec {

// What FindSequenceHeader found.
struct SequenceFound {
    Result result = kStartCodeNotFound;  // kDone or kStartCodeNotFound
    SequenceParams params;               // the decoder's sequence record (kDone only)
    // Bytes of the sequence header the re-emit writer put into the output.
    int32_t writtenBytes = 0;
    // The found header's own length in the data (kDone only).
    int32_t headerBytes = 0;
};

// How Configure prepares decoding.
struct DecoderSetup {
    uint8_t pixelFormat = 0;  // the surfaces' pixel-format code (PixelFormat)
    int8_t level = kEveryPicture;
    int8_t writeLevel = 0;
    // Decode region and post-filter mode; none: the whole picture, no filter.
    std::optional<DecodeRect> rect;
    // The ring queue's five thresholds (LevelControl); none: the defaults.
    std::optional<std::array<int32_t, 5>> queueThresholds;
    // One byte per macroblock in rows of max(strideMb, widthMb) (may be
    // empty): only macroblocks whose byte equals `showValue` are written.
    std::span<const int8_t> showMask;
    int32_t showValue = 0;
    int32_t strideMb = -1;
};

// One picture to decode, and where its pixels and re-emitted bytes go.
struct PictureRequest {
    // The coded picture, handed over whole. Unused when `fromRing`.
    std::span<const uint8_t> picture;
    // Decode the oldest picture queued by PushInput instead, read through a
    // window of `ringWindow` bytes from its start.
    bool fromRing = false;
    int32_t ringWindow = 0;
    // 16 x heightMb rows `pitch` bytes apart in the configured format; null:
    // nothing is shown.
    uint8_t* surface = nullptr;
    int32_t pitch = 0;
    // Re-emit output (empty: no re-emit). `writeCounts` (may be empty)
    // receives the entry count and then the bytes stored for the picture and
    // for each filler picture, as many entries as it holds.
    std::span<uint8_t> writerOutput;
    std::span<int32_t> writeCounts;
    // Read every macroblock even when the picture is neither decoded nor
    // re-emitted, so that `consumedBytes` is the whole picture's length.
    bool measureLength = false;
};

// What DecodePicture did.
struct PictureOutcome {
    // kDone a picture was delivered into the surface; kNothingDelivered
    // none (not decoded at this level, not coded, no surface, or its output
    // time is 0); kNeedMoreData too few pictures queued (ring); kNotSynchronised;
    // kStartCodeNotFound a picture header error.
    Result result = kNotSynchronised;
    double outputSeconds = 0.0;  // the output time of the picture in the surface
    PictureInfo info;            // the record of the picture read
    int32_t consumedBytes = 0;   // bytes read from the picture's start
};

// How full the input ring is.
struct InputFill {
    double megabytes = 0.0;  // bytes held x 2^-20
    int32_t queued = 0;      // pictures queued
};

// The codec's boundary: one decoder per video stream. It finds the stream's
// sequence header, is configured for the caller's surface format, and then
// decodes one coded picture per call straight into the caller's surface.
// Besides whole pictures it takes a byte stream in pieces of any size
// (PushInput) and decodes the queued pictures from its input ring. Used by
// one thread at a time; no locks, no threads.
//
// It composes the stream input (ring, picture queue, synchronisation), the
// picture decoding (reader, reconstruction) and the picture output
// (post-filter, conversion into the surface), and keeps the decode levels,
// the output times and the re-emit path.
class VideoDecoder {
public:
    static constexpr std::size_t kTextSize = 128;
    static constexpr std::size_t kWriteCountEntries = 124;

    VideoDecoder(uint8_t readerFormat, uint8_t writerFormat, uint8_t compactMacroblocks,
                 const SequenceParams* params);
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;
    ~VideoDecoder();

    // True when the stream readers for the format could be made.
    bool Usable() const { return pictures_.Usable() && input_.Usable(); }

    // Searches the first 1024 bytes of `data` (or fewer when `data` is
    // shorter) for a complete sequence header; with empty `data` reports the
    // header found last. With `writerOutput` (and no kNoSequenceHeader) the
    // re-emit writer writes its sequence header there (at most the output's
    // size).
    SequenceFound FindSequenceHeader(std::span<const uint8_t> data,
                                     std::span<uint8_t> writerOutput = {});

    // Prepares decoding; kNotSynchronised when no sequence header was found
    // or the picture size is outside what the codec takes.
    Result Configure(const DecoderSetup& setup);

    // Decodes one picture (see PictureRequest).
    PictureOutcome DecodePicture(const PictureRequest& request);

    // False when the output of the last re-emit (sequence header or
    // picture) was too small: bytes were dropped and the counts hold only
    // what was stored.
    bool ReemitComplete() const { return reemitComplete_; }
    // False when the last decoded picture ended early: an invalid code
    // stopped it or its data ran out before its last macroblock.
    bool LastPictureComplete() const { return pictures_.LastPictureComplete(); }

    // Puts the last output picture into `surface`: kDone, kNothingDelivered
    // when there is none, kNotSynchronised.
    Result RepeatLastPicture(uint8_t* surface, int32_t pitch);
    // Stores the re-emit options; returns them.
    WriteFlags SetOption(WriteFlags flags);
    // For each level kKeepLevel keeps the current value and kEveryPicture
    // sets 3. No rect: the whole picture, no post-filter.
    void SetDecodeLevels(int8_t level, int8_t writeLevel, std::optional<DecodeRect> rect = {});
    // Appends 1..131,072 bytes to the input ring: kDone, or kNeedMoreData
    // when refused.
    Result PushInput(std::span<const uint8_t> data);
    // Empties the ring and returns to "not synchronised".
    void ResetInput();
    InputFill GetInputFill() const;
    MacroblockIndexEntry* GetMacroblockInfo() { return pictures_.MacroblockInfo(); }
    // The reference picture due for display, as bottom-up B, G, R[, 0] rows
    // of 16 x widthMb pixels, or as planar 4:2:0 (Y, Cb, Cr). kDone, or
    // kNeedMoreData when `dst` is smaller than that or nothing is
    // configured.
    Result CopyPictureRgb(std::span<uint8_t> dst, bool threeBytes);
    Result CopyPictureYuv(std::span<uint8_t> dst);
    // The 128-byte user texts: the one read from the current picture's
    // group header, and the one the re-emit path writes with every group
    // header (empty `text` clears it; a text is cut at 127 characters).
    void GetUserRecord(std::span<char, kTextSize> dst) const;
    void SetUserRecord(std::span<const char> text);

    const SequenceParams& Params() const { return params_; }
    bool Synced() const { return input_.Synced(); }

private:
    // The picture's output time in picture periods; moves the anchor time
    // of an I or P picture when pictures are not shown one reference late.
    double OutputTime(uint8_t type);
    void WriteCounts(std::span<int32_t> counts, double t);

    // The records the decoding reader fills (and the scanner reads against).
    SequenceParams params_;
    PictureInfo pictureInfo_;
    ReaderWorkArea workArea_;
    PictureDecoder pictures_;
    StreamInput input_;
    PictureOutput output_;
    std::unique_ptr<StreamWriter> writer_;  // the re-emit path
    LevelControl levels_;
    WriteFlags writeFlags_;
    std::array<char, kTextSize> userText_{};
    std::array<char, kTextSize> streamText_{};
    double lastWrittenTicks_ = 0.0;
    double anchorTicks_ = 0.0;
    double outputTicks_ = 0.0;
    bool configured_ = false;
    bool reemitComplete_ = true;
};

// Plain-function boundary. CreateVideoDecoder makes a decoder for the reader
// format (4 MPEG-4 visual, any other the wrapper stream) and the writer
// format of the re-emit path; null when it could not be made.
// DestroyVideoDecoder ends one (no effect on null).
void DestroyVideoDecoder(VideoDecoder* decoder);
struct VideoDecoderDeleter {
    void operator()(VideoDecoder* decoder) const { DestroyVideoDecoder(decoder); }
};
using VideoDecoderPtr = std::unique_ptr<VideoDecoder, VideoDecoderDeleter>;
VideoDecoderPtr CreateVideoDecoder(uint8_t readerFormat, uint8_t writerFormat = 0,
                                   uint8_t compactMacroblocks = 0,
                                   const SequenceParams* params = nullptr);

}  // namespace pv::codec
