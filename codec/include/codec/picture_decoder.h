// Picture decoding: the headers in front of a coded picture, then every
// macroblock in raster order, read by the stream reader and reconstructed
// into the reference pictures (and handed to the stream writer when the
// picture is re-emitted). Keeps what the output needs of each macroblock of
// the last picture: its quantiser and whether it is shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "codec/frame_reconstructor.h"
#include "codec/macroblock_rows.h"
#include "codec/records.h"
#include "codec/stream_reader.h"
#include "codec/stream_writer.h"

namespace pv::codec {

class PictureDecoder {
public:
    // The records are the decoding reader's, owned by the decoder object.
    PictureDecoder(SequenceParams* params, PictureInfo* info, ReaderWorkArea* workArea);
    PictureDecoder(const PictureDecoder&) = delete;
    PictureDecoder& operator=(const PictureDecoder&) = delete;

    // True when the stream reader for the format could be made.
    bool Usable() const { return reader_ != nullptr; }
    // The decoding reader (null when it could not be made).
    StreamReader* Reader() { return reader_.get(); }

    // Prepares pictures of `widthMb` x `heightMb` macroblocks. `showMask`
    // (may be empty) holds one byte per macroblock in rows of `strideMb`;
    // only macroblocks whose byte equals `showValue` are shown.
    void Configure(int widthMb, int heightMb, std::span<const int8_t> showMask, int32_t showValue,
                   int32_t strideMb);
    bool Configured() const { return frame_.Configured(); }
    int WidthMb() const { return frame_.WidthMb(); }
    int HeightMb() const { return frame_.HeightMb(); }

    // Attaches the picture's data and reads the sequence and group headers
    // in front of it (each when present; the group header's user text goes
    // to `groupText`), then the picture header: its result.
    Result ReadHeaders(std::span<const uint8_t> data, std::span<char> groupText);

    struct Pass {
        bool decode = false;  // reconstruct the pixels
        // Re-emit every macroblock into it; null when the picture is not
        // re-emitted.
        StreamWriter* writer = nullptr;
        bool writePictureHeader = false;  // re-emit: a picture header first
    };
    // Reads the macroblocks of the picture whose header was read last, until
    // the picture ends, an invalid code stops it, or the data runs out.
    // Adds their quantisers to the picture record's `quantSum` and leaves
    // their average there.
    void DecodeMacroblocks(const Pass& pass);

    // False when the last picture ended early: an invalid code stopped it or
    // its data ran out before its last macroblock.
    bool LastPictureComplete() const { return complete_; }

    // The picture on show after the last decoded one: the older reference
    // for an I or P picture when pictures are shown one reference late,
    // else the picture itself.
    YuvPicture& DisplayPicture(bool delayedReference) {
        return delayedReference ? frame_.OlderReference() : frame_.Current();
    }
    // The reference due for display after an I or P picture.
    YuvPicture& OlderReference() { return frame_.OlderReference(); }
    std::span<const int8_t> Quantisers() const { return quantisers_; }
    std::span<const uint8_t> Shown() const { return shown_; }
    MacroblockIndexEntry* MacroblockInfo() {
        return macroblockInfo_.empty() ? nullptr : macroblockInfo_.data();
    }

private:
    void BeginReconstruction();
    bool ShowMacroblock(int column, int row) const;

    SequenceParams* params_;
    PictureInfo* info_;
    ReaderWorkArea* workArea_;
    std::unique_ptr<StreamReader> reader_;
    FrameReconstructor frame_;
    MacroblockRows rows_;
    std::vector<MacroblockIndexEntry> macroblockInfo_;  // filled by a re-emitting writer
    std::vector<int8_t> quantisers_;                    // per macroblock of the last picture
    std::vector<uint8_t> shown_;                        // per macroblock: written to the surface
    std::vector<int8_t> showMask_;
    int32_t showValue_ = 0;
    int32_t strideMb_ = 0;
    bool complete_ = true;
};

}  // namespace pv::codec
