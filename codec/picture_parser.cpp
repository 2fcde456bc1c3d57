/*
 * Reads one coded picture from a byte span: optional sequence and group headers, then the picture
 * header, then the macroblocks in raster order, each handed to the sink as soon as it is read. The
 * reader is built on the parser's own pictureInfo_ and workArea_, so the loop sees the picture
 * type and block data there without passing them around. A bad header or size ends the parse
 * early, with the status and bit position filled in.
 */
#include "codec/picture_parser.h"

namespace pv::codec {

PictureParser::PictureParser(SequenceParams* params)
    : params_(params),
      reader_(std::make_unique<Mpeg4VisualReader>(params, &pictureInfo_, &workArea_)) {}

PictureParseResult PictureParser::Parse(std::span<const uint8_t> picture,
                                        const MacroblockSink& sink) {
    PictureParseResult result;
    reader_->SetInput(picture);
    // kDone alone does not count as a header; the position must also have moved, so a read that
    // consumes nothing leaves the flag false.
    result.sequenceHeader =
        reader_->ReadSequenceHeader(nullptr) == kDone && reader_->Position() > 0;
    const int64_t beforeGroup = reader_->Position();
    result.groupHeader =
        reader_->ReadGroupHeader(nullptr, groupText_) == kDone && reader_->Position() > beforeGroup;
    const Result header = reader_->ReadPictureHeader(nullptr);
    if (header != kDone) {
        result.status = header;
        result.bitsConsumed = reader_->Position();
        return result;
    }
    const int widthMb = params_->widthMb;
    const int heightMb = params_->heightMb;
    if (widthMb < kMinPictureMb || heightMb < kMinPictureMb || widthMb > kMaxWidthMb ||
        heightMb > kMaxHeightMb) {
        result.status = kNotSynchronised;
        result.bitsConsumed = reader_->Position();
        return result;
    }
    result.status = kDone;
    result.widthMb = widthMb;
    result.heightMb = heightMb;

    if (pictureInfo_.type != kPictureNotCoded) {
        pictureInfo_.quantSum = 0;
        rows_.Reset(widthMb);
        bool stop = false;
        for (int y = 0; y < heightMb && !stop; ++y) {
            for (int x = 0; x < widthMb; ++x) {
                MacroblockRows::Neighbours n;
                MacroblockRecord& mb = rows_.Next(x, y, &n);
                reader_->ReadMacroblock(n.aboveLeft, n.above, n.aboveRight, n.left, &mb);
                // Counting and the sink call come before the damage test, so a damaged macroblock
                // is still counted and delivered.
                ++result.macroblocks;
                pictureInfo_.quantSum += mb.quantiser;
                if (sink) {
                    sink(mb, workArea_);
                }
                if (mb.damaged) {
                    result.damaged = true;
                    stop = true;
                    break;
                }
                if (reader_->Overrun()) {
                    result.overrun = true;
                    stop = true;
                    break;
                }
            }
        }
        // From here quantSum holds a mean over the whole picture; macroblocks not reached after an
        // early stop add nothing to it.
        pictureInfo_.quantSum /= static_cast<double>(widthMb) * heightMb;
    }
    reader_->AlignToByte(&result.bitsConsumed);
    return result;
}

}  // namespace pv::codec
