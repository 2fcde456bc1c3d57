/*
 * Decodes one picture at a time from a bit stream, and can pass its macroblocks to a writer in the
 * same loop. Configure sizes the per-macroblock state, ReadHeaders supplies the input and parses
 * up to the picture header, and DecodeMacroblocks then continues from the reader's position.
 * Reader and decoder share the sequence parameters, picture info and work area, which the caller
 * owns.
 */
#include "codec/picture_decoder.h"

#include <algorithm>

namespace pv::codec {

// The three pointers are kept and used by later calls, so their targets must outlive this object.
PictureDecoder::PictureDecoder(SequenceParams* params, PictureInfo* info, ReaderWorkArea* workArea)
    : params_(params), info_(info), workArea_(workArea) {
    CreateStreamReader(&reader_, params, info, workArea);
}

void PictureDecoder::Configure(int widthMb, int heightMb, std::span<const int8_t> showMask,
                               int32_t showValue, int32_t strideMb) {
    const auto count = static_cast<std::size_t>(widthMb) * heightMb;
    showValue_ = showValue;
    // The mask may have wider rows than the picture, but never narrower ones.
    strideMb_ = std::max(strideMb, widthMb);
    showMask_.assign(showMask.begin(), showMask.end());
    macroblockInfo_.assign(count, MacroblockIndexEntry{});
    frame_.Configure(widthMb, heightMb);
    quantisers_.assign(count, 1);
    shown_.assign(count, 1);
}

// The headers are parsed in stream order, with position carried from one to the next. The picture
// header's result is the one returned.
Result PictureDecoder::ReadHeaders(std::span<const uint8_t> data, std::span<char> groupText) {
    complete_ = true;
    reader_->SetInput(data);
    int64_t position = 0;
    reader_->ReadSequenceHeader(&position);
    reader_->ReadGroupHeader(&position, groupText);
    return reader_->ReadPictureHeader(&position);
}

// An empty mask shows the whole picture; a position beyond the end of a mask is hidden. With a
// stride of 45, column 3 of row 2 reads entry 93.
bool PictureDecoder::ShowMacroblock(int column, int row) const {
    if (showMask_.empty())
        return true;
    const std::size_t index = static_cast<std::size_t>(row) * strideMb_ + column;
    return index < showMask_.size() && showMask_[index] == showValue_;
}

// Needs the picture header to have been read, as type, time, rounding and quantisation method come
// from it. The matrices are passed as pointers into params_, not copied here.
void PictureDecoder::BeginReconstruction() {
    FrameSetup setup;
    setup.type = info_->type;
    const PictureCoding coding = reader_->Coding();
    setup.time = coding.displayTime;
    setup.rounding = setup.type == kPictureP ? coding.roundingType : 0;
    if (coding.weightingMatrices) {
        setup.method = QuantMethod::Mpeg;
        setup.intraMatrix = params_->intraMatrix.data();
        setup.nonIntraMatrix = params_->nonIntraMatrix.data();
    }
    frame_.BeginPicture(setup);
}

void PictureDecoder::DecodeMacroblocks(const Pass& pass) {
    const int widthMb = WidthMb();
    const int heightMb = HeightMb();
    if (pass.decode)
        BeginReconstruction();
    const int64_t bitLimit = reader_->BitLength();
    rows_.Reset(widthMb);
    if (pass.writer != nullptr)
        pass.writer->SetReaderInput(reader_->Input());
    bool more = true;
    int processed = 0;
    for (int row = 0; row < heightMb && more; ++row) {
        for (int column = 0; column < widthMb && more; ++column) {
            MacroblockRows::Neighbours n;
            MacroblockRecord& mb = rows_.Next(column, row, &n);
            // The neighbours come from rows_, so macroblocks must be visited in raster order after
            // Reset.
            const int64_t position =
                reader_->ReadMacroblock(n.aboveLeft, n.above, n.aboveRight, n.left, &mb);
            info_->quantSum += mb.quantiser;
            if (mb.damaged) {
                // An invalid code: nothing after it can be read; the rest of
                // the picture stays as it was.
                more = false;
                continue;
            }
            const std::size_t index = static_cast<std::size_t>(row) * widthMb + column;
            if (mb.startsPacket && pass.decode)
                frame_.SetPacketStart(static_cast<int>(index));
            if (pass.writer != nullptr) {
                // The picture header waits until the first macroblock has been read intact, so a
                // picture damaged at once writes nothing.
                if (index == 0 && pass.writePictureHeader)
                    pass.writer->WritePictureHeader();
                pass.writer->WriteMacroblock(n.aboveLeft, n.above, n.aboveRight, n.left, &mb,
                                             &macroblockInfo_[index]);
            }
            if (pass.decode) {
                frame_.ReconstructMacroblock(mb, *workArea_);
                // Macroblocks that are not reached keep the quantiser and shown flag of earlier
                // pictures, in line with their unchanged samples.
                quantisers_[index] = mb.quantiser;
                shown_[index] = ShowMacroblock(column, row) ? 1 : 0;
            }
            ++processed;
            // Data ended: the rest of the picture stays as it was.
            more = !reader_->Overrun() && position <= bitLimit;
        }
    }
    // Reaching the last macroblock is not enough: more is also false if that one ran past the
    // data.
    complete_ = more && processed == widthMb * heightMb;
    if (pass.decode)
        frame_.EndPicture(complete_);
    // Turns the sum into a mean over the whole picture area, even after an early stop.
    info_->quantSum /= static_cast<double>(widthMb) * heightMb;
}

}  // namespace pv::codec
