/*
 * Turns headers and macroblocks into wrapper records and appends them to the bit stream. Each
 * header method has a wrapper function fill a zeroed local buffer, then sends just the bytes it
 * reports through PutRecord. Macroblocks are written straight to the stream instead. The writing
 * methods return the current BitCount(), not the size of what they added.
 */
#include "codec/writers/wrapper_writer.h"

#include <array>
#include <cstring>

#include "codec/wrapper/wrapper_format.h"
#include "codec/wrapper/wrapper_macroblock.h"

namespace pv::codec {

namespace {
constexpr std::size_t kTextRecordBytes = 128;
}  // namespace

// The inner format is derived once here, so params must not be null and a later change of its
// format does not reach innerFormat_.
WrapperStreamWriter::WrapperStreamWriter(SequenceParams* params, PictureInfo* picture,
                                         ReaderWorkArea* workArea, int8_t code)
    : StreamWriter(params, picture, workArea, code),
      innerFormat_(wrapper::InnerFormat(params->format)) {}

int WrapperStreamWriter::PutRecord(std::span<const uint8_t> record) {
    for (uint8_t byte : record) {
        PutBits(8, byte);
    }
    return static_cast<int>(BitCount());
}

int WrapperStreamWriter::WriteSequenceHeader() {
    std::array<uint8_t, wrapper::kSequenceRecordBytes + wrapper::kMatricesBytes> record{};
    const std::size_t n = wrapper::WriteSequenceRecord(*params_, record);
    return PutRecord(std::span(record).first(n));
}

int WrapperStreamWriter::WriteGroupHeader(const char* text) {
    std::array<uint8_t, wrapper::kLongestGroupRecord> record{};
    // Stays empty for a null text, so WriteGroupRecord then receives a zero-length span.
    std::span<const char> textRecord;
    if (text != nullptr) {
        // The decoder's text records are 128 bytes; a shorter text ends at
        // its terminator, except for the ten raw bytes of a 0xFF text.
        const std::size_t length = static_cast<uint8_t>(text[0]) == 0xFF
                                       ? kTextRecordBytes
                                       : strnlen(text, kTextRecordBytes - 1) + 1;
        // The length counts the terminator: "abc" gives 4, an empty text 1, and 127 or more
        // characters give 128. A text starting with 0xFF needs 128 readable bytes.
        textRecord = {text, length};
    }
    const std::size_t n = wrapper::WriteGroupRecord(*params_, textRecord, record);
    return PutRecord(std::span(record).first(n));
}

int WrapperStreamWriter::WritePictureHeader() {
    std::array<uint8_t, wrapper::kPictureRecordBytes> record{};
    const std::size_t n = wrapper::WritePictureRecord(*picture_, params_->interlaced != 0, record);
    return PutRecord(std::span(record).first(n));
}

int WrapperStreamWriter::WriteMacroblock(const MacroblockRecord* /*aboveLeft*/,
                                         const MacroblockRecord* /*above*/,
                                         const MacroblockRecord* /*aboveRight*/,
                                         const MacroblockRecord* /*left*/,
                                         const MacroblockRecord* mb,
                                         MacroblockIndexEntry* /*info*/) {
    // Without a macroblock nothing is written, but the count is still returned.
    if (mb != nullptr) {
        wrapper::WriteMacroblock(*this, *mb, *workArea_, picture_->type, innerFormat_);
    }
    return static_cast<int>(BitCount());
}

int WrapperStreamWriter::FinishPicture() {
    return static_cast<int>(BitCount());
}

}  // namespace pv::codec
