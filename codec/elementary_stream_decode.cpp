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
    for (std::size_t k = 0; k < window; ++k) {
        reader.SetInput(firstPicture.subspan(k));
        if (reader.ReadSequenceHeader(nullptr) == kDone && IsComplete(params)) {
            out.width = std::clamp(reader.details().widthPixels, 1, out.widthMb * 16);
            out.height = std::clamp(reader.details().heightPixels, 1, out.heightMb * 16);
            return;
        }
    }
    out.width = out.widthMb * 16;
    out.height = out.heightMb * 16;
}

// Packed 4:2:2 (Y U Y V) surface to cropped planar 4:2:0; the decoder writes
// chroma row k on lines 2k and 2k + 1, so the even lines hold it exactly.
std::vector<uint8_t> SurfaceToYuv420(const std::vector<uint8_t>& surface, int pitch, int width,
                                     int height) {
    const int cw = (width + 1) / 2;
    const int ch = (height + 1) / 2;
    std::vector<uint8_t> out(static_cast<std::size_t>(width) * height + 2 * cw * ch);
    uint8_t* y = out.data();
    uint8_t* u = y + static_cast<std::size_t>(width) * height;
    uint8_t* v = u + static_cast<std::size_t>(cw) * ch;
    for (int r = 0; r < height; ++r) {
        const uint8_t* line = surface.data() + static_cast<std::size_t>(r) * pitch;
        for (int c = 0; c < width; ++c)
            y[r * width + c] = line[2 * c];
    }
    for (int r = 0; r < ch; ++r) {
        const uint8_t* line = surface.data() + static_cast<std::size_t>(2 * r) * pitch;
        for (int c = 0; c < cw; ++c) {
            u[r * cw + c] = line[4 * c + 1];
            v[r * cw + c] = line[4 * c + 3];
        }
    }
    return out;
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
    if (format == kFormatMpeg4Visual) {
        ReadCodedSize(first, out);
    } else {
        out.width = out.widthMb * 16;
        out.height = out.heightMb * 16;
    }
    const int pitch = out.widthMb * 32;
    std::vector<uint8_t> surface(static_cast<std::size_t>(pitch) * out.heightMb * 16);
    bool firstAnchor = true;
    for (const PictureSpan& p : pictures) {
        const PictureOutcome outcome =
            decoder->DecodePicture({.picture = stream.subspan(p.offset, p.size),
                                    .surface = surface.data(),
                                    .pitch = pitch});
        const PictureInfo& info = outcome.info;
        const Result r = outcome.result;
        ++out.decodeCalls;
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
            firstAnchor = false;
            continue;
        }
        if (options.keepFrames) {
            out.frames.push_back(SurfaceToYuv420(surface, pitch, out.width, out.height));
        }
    }
    return out;
}

std::vector<uint8_t> FrameToBgr24(std::span<const uint8_t> yuv, int width, int height) {
    const int cw = (width + 1) / 2;
    const int ch = (height + 1) / 2;
    std::vector<uint8_t> out(static_cast<std::size_t>(width) * height * 3);
    if (yuv.size() < static_cast<std::size_t>(width) * height + 2 * cw * ch)
        return out;
    const uint8_t* y = yuv.data();
    const uint8_t* u = y + static_cast<std::size_t>(width) * height;
    const uint8_t* v = u + static_cast<std::size_t>(cw) * ch;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            const Bgr p =
                YuvToBgr(y[r * width + c], u[(r / 2) * cw + c / 2], v[(r / 2) * cw + c / 2]);
            uint8_t* d = out.data() + (static_cast<std::size_t>(r) * width + c) * 3;
            d[0] = p.b;
            d[1] = p.g;
            d[2] = p.r;
        }
    }
    return out;
}

}  // namespace pv::codec
