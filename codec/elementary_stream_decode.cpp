/*
 * Turns a compressed stream into cropped planar 4:2:0 pictures by running a VideoDecoder over a
 * list of picture spans. DecodePictures finds the sequence header in the first span, configures
 * the decoder, settles the output size and then decodes the spans in order into one shared packed
 * 4:2:2 surface. That surface is split into planes only when the caller takes pictures. A setup
 * problem ends the run with an error text, while a picture that fails is counted and passed over.
 * FrameToBgr24 stands apart and converts one such planar picture to BGR.
 */
#include "codec/elementary_stream_decode.h"

#include <algorithm>
#include <memory>

#include "codec/colour.h"
#include "codec/mpeg4_reader.h"
#include "codec/picture_split.h"
#include "codec/records.h"
#include "codec/surface_conversion.h"
#include "codec/video_decoder.h"

namespace pv::codec {

namespace {

// Coded size in samples from the stream's sequence header.
void ReadCodedSize(std::span<const uint8_t> firstPicture, DecodedStream& out) {
    SequenceParams params = DefaultSequenceParams(kFormatMpeg4Visual, 0);
    PictureInfo info;
    ReaderWorkArea work;
    Mpeg4VisualReader reader(&params, &info, &work);
    const std::size_t window = std::min<std::size_t>(firstPicture.size(), 1024);
    // Where the header starts is not known, so parsing is retried one byte further on each time,
    // over at most the first 1024 offsets. If none gives complete parameters, the size falls back
    // to whole macroblocks.
    for (std::size_t k = 0; k < window; ++k) {
        reader.SetInput(firstPicture.subspan(k));
        if (reader.ReadSequenceHeader(nullptr) == kDone && IsComplete(params)) {
            // The macroblock counts in `out` must be set and positive before this call, as they
            // bound the clamp. With widthMb 22, a width of 350 stays 350 and 360 becomes 352.
            out.width = std::clamp(reader.details().widthPixels, 1, out.widthMb * 16);
            out.height = std::clamp(reader.details().heightPixels, 1, out.heightMb * 16);
            return;
        }
    }
    out.width = out.widthMb * 16;
    out.height = out.heightMb * 16;
}

// Packed 4:2:2 (Y U Y V) surface to cropped planar 4:2:0 in `out` (of the
// frame's size); the decoder writes chroma row k on lines 2k and 2k + 1, so
// the even lines hold it exactly.
void SurfaceToYuv420(const std::vector<uint8_t>& surface, int pitch, int width, int height,
                     std::span<uint8_t> out) {
    // Rounded up so that an odd last column or row keeps its chroma: width 175 gives 88.
    const int cw = (width + 1) / 2;
    const int ch = (height + 1) / 2;
    uint8_t* y = out.data();
    uint8_t* u = y + static_cast<std::size_t>(width) * height;
    uint8_t* v = u + static_cast<std::size_t>(cw) * ch;
    for (int r = 0; r < height; ++r) {
        const uint8_t* line = surface.data() + static_cast<std::size_t>(r) * pitch;
        uint8_t* luma = y + static_cast<std::size_t>(r) * width;
        if (r % 2 == 0) {
            SplitYuyvLine(line, width, luma, u + static_cast<std::size_t>(r / 2) * cw,
                          v + static_cast<std::size_t>(r / 2) * cw);
        } else {
            SplitYuyvLine(line, width, luma, nullptr, nullptr);
        }
    }
}

}  // namespace

DecodedStream DecodeElementaryStream(std::span<const uint8_t> stream,
                                     const DecodeOptions& options) {
    return DecodePictures(kFormatMpeg4Visual, stream, SplitPictures(stream), options);
}

DecodedStream DecodePictures(uint8_t format, std::span<const uint8_t> stream,
                             std::span<const PictureSpan> pictures, const DecodeOptions& options) {
    DecodedStream out;
    if (pictures.empty()) {
        out.error = "no pictures in the stream";
        return out;
    }
    const VideoDecoderPtr decoder = CreateVideoDecoder(format);
    if (decoder == nullptr) {
        out.error = "decoder could not be made";
        return out;
    }
    const auto first = stream.subspan(pictures[0].offset, pictures[0].size);
    const SequenceFound found = decoder->FindSequenceHeader(first);
    if (found.result != kDone) {
        out.error = "no sequence header in the first picture";
        return out;
    }
    const SequenceParams& params = found.params;
    DecodeRect rect = kWholePicture;
    rect.mode = options.filterMode;
    if (decoder->Configure({.pixelFormat = kPixelYuyv, .rect = rect}) != kDone) {
        out.error = "picture size not supported";
        return out;
    }
    out.widthMb = params.widthMb;
    out.heightMb = params.heightMb;
    // Only this format has its exact size read here; the others are output in whole macroblocks,
    // without cropping.
    if (format == kFormatMpeg4Visual) {
        ReadCodedSize(first, out);
    } else {
        out.width = out.widthMb * 16;
        out.height = out.heightMb * 16;
    }
    // Packed 4:2:2 takes two bytes a sample, so 22 macroblocks give a pitch of 704. The surface
    // covers whole macroblocks, and cropping waits until SurfaceToYuv420.
    const int pitch = out.widthMb * 32;
    std::vector<uint8_t> surface(static_cast<std::size_t>(pitch) * out.heightMb * 16);
    const auto chromaSize = static_cast<std::size_t>((out.width + 1) / 2) * ((out.height + 1) / 2);
    // The planar copy of each picture, made only for a caller that takes the
    // pictures.
    std::vector<uint8_t> frame;
    if (options.keepFrames || options.onFrame)
        frame.resize(static_cast<std::size_t>(out.width) * out.height + 2 * chromaSize);
    bool firstAnchor = true;
    for (const PictureSpan& p : pictures) {
        const PictureOutcome outcome =
            decoder->DecodePicture({.picture = stream.subspan(p.offset, p.size),
                                    .surface = surface.data(),
                                    .pitch = pitch});
        const PictureInfo& info = outcome.info;
        const Result r = outcome.result;
        ++out.decodeCalls;
        // kNothingDelivered is not a failure: such a call still goes through the checks below. A
        // failed call skips them, so it leaves firstAnchor as it was.
        if (r != kDone && r != kNothingDelivered) {
            ++out.failedCalls;
            continue;
        }
        if (!decoder->LastPictureComplete())
            ++out.damagedPictures;
        if (info.type == kPictureNotCoded)
            continue;
        // I and P pictures show the previous reference: the first one shows
        // nothing decoded yet.
        if (info.type != kPictureB && firstAnchor) {
            // Drops one anchor only: a stream of I, P, P ends with a frameCount of 2.
            firstAnchor = false;
            continue;
        }
        ++out.frameCount;
        if (!options.keepFrames && !options.onFrame)
            continue;
        // The same buffer is refilled for each picture, so keepFrames stores a copy of it.
        SurfaceToYuv420(surface, pitch, out.width, out.height, frame);
        if (options.onFrame)
            options.onFrame(frame, out.width, out.height);
        if (options.keepFrames)
            out.frames.push_back(frame);
    }
    return out;
}

void FrameToBgr24(std::span<const uint8_t> yuv, int width, int height, std::vector<uint8_t>& bgr) {
    const int cw = (width + 1) / 2;
    const int ch = (height + 1) / 2;
    bgr.resize(static_cast<std::size_t>(width) * height * 3);
    // A short input returns with `bgr` already resized but no line converted.
    if (yuv.size() < static_cast<std::size_t>(width) * height + 2 * cw * ch)
        return;
    const uint8_t* y = yuv.data();
    const uint8_t* u = y + static_cast<std::size_t>(width) * height;
    const uint8_t* v = u + static_cast<std::size_t>(cw) * ch;
    for (int r = 0; r < height; ++r) {
        // Each chroma row serves two lines: 2 and 3 both read row 1.
        ConvertLineToBgr(y + static_cast<std::size_t>(r) * width,
                         u + static_cast<std::size_t>(r / 2) * cw,
                         v + static_cast<std::size_t>(r / 2) * cw, width,
                         bgr.data() + static_cast<std::size_t>(r) * width * 3, 3);
    }
}

}  // namespace pv::codec
