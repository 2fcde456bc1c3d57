/*
 * Brings a decoded picture to the caller's surface, optionally through a post filter, and hands
 * timing and repeats to a frame store. Configure comes first, then Submit registers a surface and
 * Emit writes the picture and collects the output time. The filter works on a copy, so the decoded
 * picture stays unfiltered. That copy is kept with the inputs that produced it, and an unchanged
 * picture can be emitted again without filtering.
 */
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
    // Every row of a picture is copied before it is filtered: no fill.
    filterPicture_.Resize(widthMb, heightMb, YuvPicture::Start::kUnwritten);
    // Content 0 never counts as a match, so the first filtered picture after a resize is really
    // filtered.
    filteredContent_ = 0;
    frameStore_.emplace(widthMb, heightMb, pixelFormat);
}

uint8_t* PictureOutput::Submit(double ticks, uint8_t* surface, int32_t pitch) {
    // The pitch may be negative, so its size is compared; widening to 64 bits first keeps abs
    // defined for the smallest int32_t. With 22 macroblocks and 2 bytes per pixel, a row needs 704
    // bytes.
    const int rowBytes = 16 * widthMb_ * BytesPerPixel(pixelFormat_);
    if (surface == nullptr || std::abs(static_cast<int64_t>(pitch)) < rowBytes || !frameStore_)
        return nullptr;
    return frameStore_->Submit(ticks, surface, pitch);
}

// On a mismatch this records the new inputs as filtered before the work is done. The caller must
// therefore filter the whole picture after a false result, or the next call would accept a stale
// copy.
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

void PictureOutput::CopyAndFilterRow(YuvPicture& picture, int row,
                                     std::span<const int8_t> quantisers,
                                     std::span<const uint8_t> shown) {
    // The rows of macroblock row `row` in each plane: all the filters of the
    // row read below them, and they are still in the cache when filtered.
    for (int plane = 0; plane < 3; ++plane) {
        const PlaneRef from = picture.Plane(plane);
        const PlaneRef to = filterPicture_.Plane(plane);
        const int lines = plane == 0 ? 16 : 8;
        // Copies whole strides in one block, which relies on both pictures having the same stride.
        std::memcpy(to.At(0, lines * row), from.At(0, lines * row),
                    static_cast<std::size_t>(lines) * static_cast<std::size_t>(from.stride));
    }
    const FilterRegion& region = postFilter_.region;
    // Rows outside the region, whose bounds are inclusive, are copied all the same, because output
    // is taken from filterPicture_ for the full picture.
    if (row < region.y0 || row > region.y1)
        return;
    const std::size_t rowStart = static_cast<std::size_t>(row) * widthMb_;
    PostFilterMacroblockRow(filterPicture_.Y(), filterPicture_.Cb(), filterPicture_.Cr(), row,
                            region.x0, std::min(region.x1, widthMb_ - 1),
                            quantisers.data() + rowStart, shown.data() + rowStart,
                            postFilter_.lumaLevel, postFilter_.chromaLevel, region);
}

// Writes one macroblock row. Hidden macroblocks are skipped and leave the surface as it was.
void PictureOutput::WriteRow(YuvPicture& source, int row, std::span<const uint8_t> shown,
                             uint8_t* surface, int32_t pitch) const {
    if (!IsWrittenFormat(pixelFormat_))
        return;
    const int bytesPerMb = 16 * BytesPerPixel(pixelFormat_);
    const int64_t line = IsBottomUp(pixelFormat_) ? 16 * heightMb_ - 1 - 16 * row : 16 * row;
    uint8_t* rowTarget = surface + line * pitch;
    const PlaneRef y = source.Y();
    const PlaneRef cb = source.Cb();
    const PlaneRef cr = source.Cr();
    for (int column = 0; column < widthMb_; ++column) {
        if (shown[static_cast<std::size_t>(row) * widthMb_ + column] == 0)
            continue;
        const MacroblockSamples samples{y.At(16 * column, 16 * row), y.stride,
                                        cb.At(8 * column, 8 * row), cr.At(8 * column, 8 * row),
                                        cb.stride};
        WriteMacroblock(samples, pixelFormat_, rowTarget + column * bytesPerMb, pitch);
    }
}

double PictureOutput::Emit(YuvPicture& picture, std::span<const int8_t> quantisers,
                           std::span<const uint8_t> shown, uint8_t* surface, int32_t pitch) {
    const bool filtered = postFilter_.On();
    // AlreadyFiltered is not called while the filter is off, so the record of the kept copy
    // survives until it is on again.
    const bool filterNow = filtered && !AlreadyFiltered(picture, quantisers, shown);
    YuvPicture& source = filtered ? filterPicture_ : picture;
    for (int row = 0; row < heightMb_; ++row) {
        if (!filterNow) {
            WriteRow(source, row, shown, surface, pitch);
            continue;
        }
        // Filtering a macroblock row changes the rows up to eight lines
        // above it and none below, so the row above is final and goes out
        // while this one is still in the cache.
        CopyAndFilterRow(picture, row, quantisers, shown);
        if (row > 0)
            WriteRow(source, row - 1, shown, surface, pitch);
    }
    // The loop writes one row behind the filter, which leaves the bottom row to be written here.
    if (filterNow && heightMb_ > 0)
        WriteRow(source, heightMb_ - 1, shown, surface, pitch);
    double ticks = 0.0;
    frameStore_->GetOutput(&ticks);
    return ticks;
}

// False before Configure, or when the store returns no surface.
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
