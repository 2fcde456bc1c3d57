/*
 * Builds expected pictures by letting FFmpeg decode the same stream, then measures how close a
 * shown picture comes to them. FfmpegPictures converts each decoded frame to a Picture24, and
 * ClosestReference uses PicturePsnr to find the best match within a range of them.
 */
#include "reference_pictures.h"

#include <fstream>

#include "codec/colour.h"
#include "ffmpeg_runner.h"

namespace pv::viewercontrol::testing {

std::vector<imagekit::Picture24> FfmpegPictures(const std::vector<testkit::Mpeg4Picture>& pictures,
                                                int width, int height) {
    const codec::testing::TempDir folder;
    const auto stream = folder.path() / "camera.m4v";
    const auto yuv = folder.path() / "camera.yuv";
    {
        // The inner scope closes the file, so every byte is written out before FFmpeg reads it.
        std::ofstream out(stream, std::ios::binary);
        for (const testkit::Mpeg4Picture& p : pictures) {
            out << p.bytes;
        }
    }
    if (!codec::testing::DecodeWithFfmpeg(stream, yuv)) {
        return {};
    }
    const std::vector<uint8_t> frames = codec::testing::ReadFile(yuv);
    const std::size_t lumaSize = static_cast<std::size_t>(width) * height;
    // Chroma planes are halved both ways, rounding up for odd sizes. At 176 x 144, luma takes
    // 25344 bytes and each chroma plane 6336, so a frame is 38016.
    const std::size_t chromaWidth = static_cast<std::size_t>(width + 1) / 2;
    const std::size_t chromaSize = chromaWidth * static_cast<std::size_t>((height + 1) / 2);
    const std::size_t frameSize = lumaSize + 2 * chromaSize;
    std::vector<imagekit::Picture24> out;
    // An incomplete frame at the end is left out.
    for (std::size_t at = 0; at + frameSize <= frames.size(); at += frameSize) {
        const uint8_t* y = frames.data() + at;
        const uint8_t* cb = y + lumaSize;
        const uint8_t* cr = cb + chromaSize;
        imagekit::Picture24 picture = imagekit::Picture24::Black(width, height);
        for (int row = 0; row < height; ++row) {
            // The decoded rows run top down but the picture is stored bottom up, so row 0 goes to
            // the last line.
            uint8_t* line = picture.pixels.data() + picture.rowBytes() * (height - 1 - row);
            for (int column = 0; column < width; ++column) {
                const std::size_t c = (row / 2) * chromaWidth + column / 2;
                const codec::Bgr p = codec::YuvToBgr(
                    y[static_cast<std::size_t>(row) * width + column], cb[c], cr[c]);
                line[column * 3] = p.b;
                line[column * 3 + 1] = p.g;
                line[column * 3 + 2] = p.r;
            }
        }
        out.push_back(std::move(picture));
    }
    return out;
}

double PicturePsnr(const imagekit::Picture24& a, const imagekit::Picture24& b) {
    // Pictures of different sizes score 0, which ClosestReference can never choose.
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) {
        return 0;
    }
    return codec::testing::Psnr(a.pixels.data(), b.pixels.data(), a.pixels.size());
}

std::pair<int, double> ClosestReference(const imagekit::Picture24& shown,
                                        const std::vector<imagekit::Picture24>& references,
                                        std::size_t first, std::size_t last) {
    std::pair<int, double> best{-1, 0};
    // Both ends of the range are included, and the returned index counts from the start of
    // references. The first of equal scores wins; -1 means nothing scored above 0.
    for (std::size_t i = first; i <= last && i < references.size(); ++i) {
        const double psnr = PicturePsnr(shown, references[i]);
        if (psnr > best.second) {
            best = {static_cast<int>(i), psnr};
        }
    }
    return best;
}

}  // namespace pv::viewercontrol::testing
