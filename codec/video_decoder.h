#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>

#include "codec/level_control.h"
#include "codec/picture_decoder.h"
#include "codec/picture_output.h"
#include "codec/records.h"
#include "codec/stream_input.h"
#include "codec/stream_writer.h"

namespace pv::codec {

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
    // header found last. 0 found, 5 not found.
    // With `writerOutput` (and option bit 0x01 clear) the re-emit writer
    // writes its sequence header there; `headerBytesOut` receives the bytes
    // stored (at most the output's size).
    int FindSequenceHeader(SequenceParams* paramsOut, int32_t* headerBytesOut,
                           std::span<uint8_t> writerOutput, int32_t* consumedOut,
                           std::span<const uint8_t> data);

    // Prepares decoding into surfaces of `pixelFormat`. `showMask` (may be
    // empty) holds one byte per macroblock in rows of max(strideMb, widthMb);
    // only macroblocks whose byte equals `showValue` are written.
    // `queueThresholds` (five values, or null for the defaults) set the ring
    // queue's thresholds (LevelControl). 0, or 4 when not synchronised or the
    // picture size is outside what the codec takes.
    int Configure(uint8_t pixelFormat, int8_t level, int8_t writeLevel, const DecodeRect* rect,
                  const int32_t* queueThresholds, int32_t showValue,
                  std::span<const int8_t> showMask, int32_t strideMb);

    // Decodes the picture at `data` (`length` bytes), or with null `data` the
    // oldest queued ring picture. 0 delivered, -1 nothing delivered, 2 too few
    // pictures queued, 4 not synchronised, 5 picture header error. `surface`
    // receives 16 x heightMb rows `pitch` bytes apart in the configured
    // format. A picture is re-emitted into `writerOutput` (when not empty)
    // from its first byte on, at most the output's size; `writeCounts` (may
    // be empty) receives the entry count and then the bytes stored for the
    // picture and for each filler picture, as many entries as it holds.
    int DecodePicture(double* outputSecondsOut, uint8_t* surface, int32_t pitch,
                      PictureInfo* infoOut, int32_t length, std::span<int32_t> writeCounts,
                      std::span<uint8_t> writerOutput, int32_t* consumedOut, const uint8_t* data);

    // False when the output of the last re-emit (sequence header or
    // picture) was too small: bytes were dropped and the counts hold only
    // what was stored.
    bool ReemitComplete() const { return reemitComplete_; }
    // False when the last decoded picture ended early: an invalid code
    // stopped it or its data ran out before its last macroblock.
    bool LastPictureComplete() const { return pictures_.LastPictureComplete(); }

    // Puts the last output picture into `surface`: 0, -1 when there is none,
    // 4 when not synchronised.
    int RepeatLastPicture(uint8_t* surface, int32_t pitch);
    int SetOption(int32_t flags);
    void SetDecodeLevels(int8_t level, int8_t writeLevel, const DecodeRect* rect);
    int PushInput(const uint8_t* data, int32_t length);
    double GetInputFill(int32_t* queuedOut) const;
    MacroblockIndexEntry* GetMacroblockInfo() { return pictures_.MacroblockInfo(); }
    // The reference picture due for display, as bottom-up B, G, R[, 0] rows
    // of 16 x widthMb pixels (`dst` holds 16 x widthMb x 16 x heightMb x 3 or
    // 4 bytes), or as planar 4:2:0 (Y, Cb, Cr; 384 x widthMb x heightMb
    // bytes). 0, or 2 without destination or configuration.
    int CopyPictureRgb(uint8_t* dst, bool threeBytes);
    int CopyPictureYuv(uint8_t* dst);
    // 128-byte user texts.
    int GetUserRecord(char* dst) const;
    int SetUserRecord(const char* src);

    const SequenceParams& Params() const { return params_; }
    bool Synced() const { return input_.Synced(); }

private:
    int Decode(double* outputSecondsOut, uint8_t* surface, int32_t pitch, PictureInfo* infoOut,
               int64_t length, std::span<int32_t> writeCounts, std::span<uint8_t> writerOutput,
               int32_t* consumedOut, const uint8_t* data);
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
    int32_t writeFlags_ = 0;
    std::array<char, kTextSize> userText_{};
    std::array<char, kTextSize> streamText_{};
    double lastWrittenTicks_ = 0.0;
    double anchorTicks_ = 0.0;
    double outputTicks_ = 0.0;
    bool configured_ = false;
    bool reemitComplete_ = true;
};

// Plain-function boundary. CreateVideoDecoder always returns 0 and stores the
// new decoder (null when it could not be made); DestroyVideoDecoder ends it
// (no effect on null).
int CreateVideoDecoder(VideoDecoder** out, uint8_t readerFormat, uint8_t writerFormat,
                       uint8_t compactMacroblocks, const SequenceParams* params);
void DestroyVideoDecoder(VideoDecoder* decoder);

// Owns a decoder made by CreateVideoDecoder.
struct VideoDecoderDeleter {
    void operator()(VideoDecoder* decoder) const { DestroyVideoDecoder(decoder); }
};
using VideoDecoderPtr = std::unique_ptr<VideoDecoder, VideoDecoderDeleter>;

}  // namespace pv::codec
