#include "codec/picture_output.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "codec/colour.h"
#include "codec/postfilter.h"
#include "codec/surface_conversion.h"

namespace pv::codec {

void PictureOutput::Configure(int widthMb, int heightMb, uint8_t pixelFormat) {
    widthMb_ = widthMb;
    heightMb_ = heightMb;
    pixelFormat_ = pixelFormat;
    // Every picture is copied in whole before it is filtered.
    filterPicture_.Resize(widthMb, heightMb, YuvPicture::Start::kUnwritten);
    filteredContent_ = 0;
    frameStore_.emplace(widthMb, heightMb, pixelFormat);
}

uint8_t* PictureOutput::Submit(double ticks, uint8_t* surface, int32_t pitch) {
    const int rowBytes = 16 * widthMb_ * BytesPerPixel(pixelFormat_);
    if (surface == nullptr || std::abs(static_cast<int64_t>(pitch)) < rowBytes || !frameStore_)
        return nullptr;
    return frameStore_->Submit(ticks, surface, pitch);
}

bool PictureOutput::AlreadyFiltered(const YuvPicture& source, std::span<const int8_t> quantisers,
                                    std::span<const uint8_t> shown) {
    const PostFilterSettings& now = postFilter_;
    const PostFilterSettings& then = filteredSettings_;
    const bool sameSettings = now.lumaLevel == then.lumaLevel &&
                              now.chromaLevel == then.chromaLevel &&
                              now.region.x0 == then.region.x0 && now.region.x1 == then.region.x1 &&
                              now.region.y0 == then.region.y0 && now.region.y1 == then.region.y1;
    if (source.Content() != 0 && source.Content() == filteredContent_ && sameSettings &&
        std::equal(quantisers.begin(), quantisers.end(), filteredQuantisers_.begin(),
                   filteredQuantisers_.end()) &&
        std::equal(shown.begin(), shown.end(), filteredShown_.begin(), filteredShown_.end())) {
        return true;
    }
    filteredContent_ = source.Content();
    filteredQuantisers_.assign(quantisers.begin(), quantisers.end());
    filteredShown_.assign(shown.begin(), shown.end());
    filteredSettings_ = now;
    return false;
}

double PictureOutput::Emit(YuvPicture& picture, std::span<const int8_t> quantisers,
                           std::span<const uint8_t> shown, uint8_t* surface, int32_t pitch) {
    YuvPicture* source = &picture;
    if (postFilter_.On() && AlreadyFiltered(picture, quantisers, shown)) {
        source = &filterPicture_;
    } else if (postFilter_.On()) {
        std::memcpy(filterPicture_.Data(), picture.Data(), picture.Size());
        const FilterRegion& region = postFilter_.region;
        for (int row = region.y0; row <= region.y1 && row < heightMb_; ++row) {
            for (int column = region.x0; column <= region.x1 && column < widthMb_; ++column) {
                const std::size_t index = static_cast<std::size_t>(row) * widthMb_ + column;
                if (shown[index] == 0)
                    continue;
                PostFilterMacroblock(filterPicture_.Y(), filterPicture_.Cb(), filterPicture_.Cr(),
                                     column, row, postFilter_.lumaLevel, postFilter_.chromaLevel,
                                     quantisers[index], region);
            }
        }
        source = &filterPicture_;
    }
    if (IsWrittenFormat(pixelFormat_)) {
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
                if (shown[static_cast<std::size_t>(row) * widthMb_ + column] == 0)
                    continue;
                const MacroblockSamples samples{y.At(16 * column, 16 * row), y.stride,
                                                cb.At(8 * column, 8 * row),
                                                cr.At(8 * column, 8 * row), cb.stride};
                WriteMacroblock(samples, pixelFormat_, rowTarget + column * bytesPerMb, pitch);
            }
        }
    }
    double ticks = 0.0;
    frameStore_->GetOutput(&ticks);
    return ticks;
}

bool PictureOutput::RepeatLast(uint8_t* surface, int32_t pitch) const {
    return frameStore_ && frameStore_->RepeatLast(surface, pitch) != nullptr;
}

void CopyPictureToBgr(YuvPicture& picture, uint8_t* dst, int bytesPerPixel) {
    const int width = 16 * picture.WidthMb();
    const int lines = 16 * picture.HeightMb();
    const PlaneRef y = picture.Y();
    const PlaneRef cb = picture.Cb();
    const PlaneRef cr = picture.Cr();
    for (int n = 0; n < lines; ++n) {
        uint8_t* out = dst + static_cast<std::size_t>(lines - 1 - n) * width * bytesPerPixel;
        ConvertLineToBgr(y.At(0, n), cb.At(0, n / 2), cr.At(0, n / 2), width, out, bytesPerPixel);
    }
}

}  // namespace pv::codec
