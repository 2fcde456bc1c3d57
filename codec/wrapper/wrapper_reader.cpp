/*
 * Reads the wrapper stream through the common reader interface. Sequence, group and picture
 * headers are parsed from the bytes at the current position by record functions, after which the
 * bit position moves on by the size they report; macroblocks are read directly from the bit
 * reader. Header results go into the shared parameters, and the inner format taken from them
 * steers the macroblock parsing.
 */
#include "codec/wrapper/wrapper_reader.h"

#include "codec/wrapper/wrapper_format.h"
#include "codec/wrapper/wrapper_macroblock.h"

namespace pv::codec {

WrapperStreamReader::WrapperStreamReader(SequenceParams* params, PictureInfo* picture,
                                         ReaderWorkArea* workArea)
    : StreamReader(params, picture, workArea) {
    SequenceParams& p = *params_;
    innerFormat_ = wrapper::InnerFormat(p.format);
    // Replaces only fields still marked as not given, so values supplied by the caller stay.
    auto fill = [](uint8_t& field, uint8_t value) {
        if (field == kByteNotGiven) {
            field = value;
        }
    };
    fill(p.interlaced, 0);
    fill(p.carriedFlag, 0);
    fill(p.pictureTypes, 2);
    fill(p.modeDetail, 1);
    fill(p.codingFormat, static_cast<uint8_t>(innerFormat_));
    fill(p.containerFormat, 64);
    fill(p.matricesPresent, 0);
}

// The position is rounded down to a byte, so a record has to start on a byte boundary. At or past
// the end the result is empty.
std::span<const uint8_t> WrapperStreamReader::Rest() const {
    const auto at = static_cast<std::size_t>(bits_.Position() / 8);
    return at < input_.size() ? input_.subspan(at) : std::span<const uint8_t>{};
}

// Moves on by the reported bytes whatever the status, then hands out the new position.
Result WrapperStreamReader::Finish(Result status, std::size_t bytes, int64_t* position) {
    bits_.Skip(static_cast<int64_t>(bytes) * 8);
    GetPosition(position);
    return status;
}

Result WrapperStreamReader::ReadSequenceHeader(int64_t* position) {
    // Parsed into a copy, so a record that does not complete leaves the shared parameters and the
    // inner format as they were.
    SequenceParams read = *params_;
    const wrapper::RecordRead r = wrapper::ReadSequenceRecord(Rest(), &read);
    if (r.status == kDone) {
        *params_ = read;
        innerFormat_ = wrapper::InnerFormat(read.format);
    }
    return Finish(r.status, r.bytes, position);
}

Result WrapperStreamReader::ReadGroupHeader(int64_t* position, std::span<char> text) {
    if (!text.empty()) {
        // Leaves an empty string in the buffer unless the record supplies text.
        text[0] = 0;
    }
    SequenceParams read = *params_;
    const wrapper::RecordRead r = wrapper::ReadGroupRecord(Rest(), &read, text);
    if (r.status == kDone) {
        *params_ = read;
        innerFormat_ = wrapper::InnerFormat(read.format);
    }
    return Finish(r.status, r.bytes, position);
}

Result WrapperStreamReader::ReadPictureHeader(int64_t* position) {
    const wrapper::RecordRead r =
        wrapper::ReadPictureRecord(Rest(), params_->interlaced != 0, picture_);
    return Finish(r.status, r.bytes, position);
}

int64_t WrapperStreamReader::ReadMacroblock(const MacroblockRecord* /*aboveLeft*/,
                                            const MacroblockRecord* /*above*/,
                                            const MacroblockRecord* /*aboveRight*/,
                                            const MacroblockRecord* /*left*/,
                                            MacroblockRecord* mb) {
    if (!wrapper::ReadMacroblock(bits_, picture_->type, innerFormat_, mb, workArea_)) {
        // Set after the call because the read resets the record. The flag is the only sign of
        // failure; the returned position looks the same either way.
        mb->damaged = true;
    }
    return bits_.Position();
}

}  // namespace pv::codec
