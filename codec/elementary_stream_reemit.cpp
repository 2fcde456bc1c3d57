/*
 * Reads a stream with one format's decoder and writes the same pictures in the writer's format,
 * without decoding any samples. The converted sequence header comes first in the output, followed
 * by each picture's bytes as the decoder writes them into a reused buffer. Each entry of
 * `pictures` in the result gives the byte range of one input picture that produced output. An
 * error found midway returns with the bytes gathered so far.
 */
#include "codec/elementary_stream_reemit.h"

#include <string>

#include "codec/records.h"
#include "codec/stream_writer.h"
#include "codec/surface_conversion.h"
#include "codec/video_decoder.h"

namespace pv::codec {

namespace {

// Room for one written picture: far more than any macroblock syntax takes
// (six blocks of 64 escaped coefficients), plus the headers.
std::size_t PictureCapacity(const SequenceParams& params) {
    // Four bytes are allowed for each of the 384 coefficients of a macroblock. A picture of 22 x
    // 18 macroblocks gets 396 * 1536 + 65536 = 673792 bytes.
    return static_cast<std::size_t>(params.widthMb) * params.heightMb * 6 * 64 * 4 + 65536;
}

}  // namespace

ReemittedStream ReemitElementaryStream(std::span<const uint8_t> stream, int8_t writerFormat) {
    return ReemitPictures(kFormatMpeg4Visual, stream, SplitPictures(stream), writerFormat);
}

ReemittedStream ReemitPictures(uint8_t readerFormat, std::span<const uint8_t> stream,
                               std::span<const PictureSpan> pictures, int8_t writerFormat) {
    ReemittedStream out;
    if (pictures.empty()) {
        out.error = "no pictures in the stream";
        return out;
    }
    const VideoDecoderPtr decoder =
        CreateVideoDecoder(readerFormat, static_cast<uint8_t>(writerFormat));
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
    if (!WriterCarriesSize(writerFormat, params.widthMb, params.heightMb)) {
        out.error = "writer format " + std::to_string(writerFormat) + " cannot carry pictures of " +
                    std::to_string(params.widthMb * 16) + "x" +
                    std::to_string(params.heightMb * 16);
        return out;
    }
    std::vector<uint8_t> buffer(PictureCapacity(params));
    // The second call passes no input: the first one has found the header, and this one only
    // writes it. ReemitComplete then tells whether it fitted.
    const int32_t headerBytes = decoder->FindSequenceHeader({}, buffer).writtenBytes;
    if (!decoder->ReemitComplete()) {
        out.error = "sequence header larger than the output";
        return out;
    }
    out.bytes.assign(buffer.begin(), buffer.begin() + headerBytes);
    // Decode nothing (level 0) and write every picture type (write level
    // 3). No filler pictures (level 4): their count follows the output
    // times, which B pictures reorder, and a not-coded P picture between
    // them would take the place of a reference picture.
    const DecoderSetup setup{
        .pixelFormat = kPixelYuyv, .level = 0, .writeLevel = 3, .rect = kWholePicture};
    if (decoder->Configure(setup) != kDone) {
        out.error = "picture size not supported";
        return out;
    }
    std::vector<int32_t> counts(VideoDecoder::kWriteCountEntries);
    std::size_t pictureStart = 0;
    for (const PictureSpan& p : pictures) {
        // Entry 0 is the number of writes and the entries after it are their sizes. Clearing it
        // keeps the previous picture's counts from being added again.
        counts[0] = 0;
        decoder->DecodePicture({.picture = stream.subspan(p.offset, p.size),
                                .writerOutput = buffer,
                                .writeCounts = counts});
        if (!decoder->LastPictureComplete())
            ++out.damagedPictures;
        if (!decoder->ReemitComplete()) {
            out.error = "picture larger than the output";
            return out;
        }
        std::size_t written = 0;
        // Counts of {2, 500, 120} give 620 bytes, taken from the start of the buffer.
        for (int32_t i = 1; i <= counts[0]; ++i)
            written += static_cast<std::size_t>(counts[static_cast<std::size_t>(i)]);
        // A picture that wrote nothing gets no entry, so `out.pictures` can be shorter than the
        // input list.
        if (written == 0)
            continue;
        out.bytes.insert(out.bytes.end(), buffer.begin(),
                         buffer.begin() + static_cast<std::ptrdiff_t>(written));
        // pictureStart begins at 0, so the first entry also takes in the sequence header. With a
        // 30-byte header and a 500-byte picture it is {0, 530}, and the next one starts at 530.
        out.pictures.push_back({pictureStart, out.bytes.size() - pictureStart});
        pictureStart = out.bytes.size();
    }
    return out;
}

}  // namespace pv::codec
