// Picture output: the decoded picture on show, post-filtered when the decode
// rectangle asks for it, converted macroblock by macroblock into the caller's
// surface; the frame store that can show the last surface again; and the
// copies of a picture as packed RGB or planar YUV.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "codec/decode_region.h"
#include "codec/frame_store.h"
#include "codec/yuv_picture.h"

namespace pv::codec {

class PictureOutput {
public:
    // Prepares output of `widthMb` x `heightMb` pictures into surfaces of
    // `pixelFormat` (a surface pixel-format code).
    void Configure(int widthMb, int heightMb, uint8_t pixelFormat);
    PostFilterSettings& PostFilter() { return postFilter_; }

    // The surface a picture at output time `ticks` is decoded for: the
    // caller's, recorded as the one handed out; null when there is none or
    // its rows (`pitch` bytes apart) are too close for a picture row.
    uint8_t* Submit(double ticks, uint8_t* surface, int32_t pitch);
    // Writes `picture` into the surface, post-filtered when the filter is
    // on; `quantisers` and `shown` hold the macroblocks' quantisers and
    // whether each is shown. Returns the output time of the surface.
    double Emit(YuvPicture& picture, std::span<const int8_t> quantisers,
                std::span<const uint8_t> shown, uint8_t* surface, int32_t pitch);
    // Puts the last surface handed out into `surface`; false when there is
    // none.
    bool RepeatLast(uint8_t* surface, int32_t pitch) const;

private:
    int widthMb_ = 0;
    int heightMb_ = 0;
    uint8_t pixelFormat_ = 0;
    // Whether filterPicture_ already holds the post-filtered `source` for
    // these quantisers, shown macroblocks and settings (a still scene gives
    // the same picture again and again); if not, they are recorded for the
    // picture about to be filtered.
    bool AlreadyFiltered(const YuvPicture& source, std::span<const int8_t> quantisers,
                         std::span<const uint8_t> shown);

    // Copies macroblock row `row` of `picture` into filterPicture_ and
    // post-filters the row's macroblocks there.
    void CopyAndFilterRow(YuvPicture& picture, int row, std::span<const int8_t> quantisers,
                          std::span<const uint8_t> shown);
    // Converts the shown macroblocks of macroblock row `row` of `source` into
    // the surface.
    void WriteRow(YuvPicture& source, int row, std::span<const uint8_t> shown, uint8_t* surface,
                  int32_t pitch) const;

    PostFilterSettings postFilter_;
    YuvPicture filterPicture_;
    uint64_t filteredContent_ = 0;  // 0: nothing filtered yet
    std::vector<int8_t> filteredQuantisers_;
    std::vector<uint8_t> filteredShown_;
    PostFilterSettings filteredSettings_;
    std::optional<FrameStore> frameStore_;
};

// `picture` as bottom-up B, G, R[, 0] rows of its full width (3 or 4 bytes a
// pixel, no gaps).
void CopyPictureToBgr(YuvPicture& picture, uint8_t* dst, int bytesPerPixel);

}  // namespace pv::codec
