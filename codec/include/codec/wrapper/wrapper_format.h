// The codec's own wrapper stream: three byte-aligned records with private
// start codes (sequence, group with the user text, picture) followed by the
// picture's macroblocks in a compact syntax of their own. This file is the
// one definition of the record layouts for the reader and the writer; all
// multi-byte fields are big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "codec/records.h"

namespace pv::codec::wrapper {

inline constexpr uint32_t kPictureStartCode = 0x000001F0;
inline constexpr uint32_t kGroupStartCode = 0x000001F1;
inline constexpr uint32_t kSequenceStartCode = 0x000001F2;

// Bit 6 of the stored format byte marks a wrapper stream; bits 0-5 carry the
// code of the syntax whose macroblocks are wrapped.
inline constexpr uint8_t kWrapperFormatBit = 0x40;
inline int InnerFormat(uint8_t format) {
    return format & 0x3F;
}

inline constexpr std::size_t kSequenceRecordBytes = 24;
inline constexpr std::size_t kMatricesBytes = 128;
inline constexpr std::size_t kGroupRecordBytes = 24;
inline constexpr std::size_t kPictureRecordBytes = 12;
// The text block holds at most this many bytes before its padding.
inline constexpr std::size_t kTextBlockLimit = 128;
// Longest group record: the fixed part, the matrices and a full text block.
inline constexpr std::size_t kLongestGroupRecord =
    kGroupRecordBytes + kMatricesBytes + kTextBlockLimit;

// Result of reading one record: kDone, kNeedMoreData (the data ends inside
// the record; nothing is taken) or kStartCodeNotFound (another start code;
// nothing is taken, except for a text block that is too long, whose bytes
// are taken). `bytes` is the record's length.
struct RecordRead {
    Result status = kDone;
    std::size_t bytes = 0;
};

// Each writer stores one record at the start of `out` and returns its length,
// or 0 (nothing stored) when `out` is too short.
std::size_t WriteSequenceRecord(const SequenceParams& params, std::span<uint8_t> out);
RecordRead ReadSequenceRecord(std::span<const uint8_t> in, SequenceParams* params);

// `text` is the text record (its bytes up to the first 0, except that a text
// starting with 0xFF keeps its first ten bytes whatever they are); empty, or
// a first byte 0: no text block.
std::size_t WriteGroupRecord(const SequenceParams& params, std::span<const char> text,
                             std::span<uint8_t> out);
// `text` (may be empty) receives the block's text, 0-terminated, at most 127
// bytes of it; without a text block text[0] = 0.
RecordRead ReadGroupRecord(std::span<const uint8_t> in, SequenceParams* params,
                           std::span<char> text);

// The picture number is `ticks`, doubled when `interlaced` (one per field).
std::size_t WritePictureRecord(const PictureInfo& picture, bool interlaced, std::span<uint8_t> out);
RecordRead ReadPictureRecord(std::span<const uint8_t> in, bool interlaced, PictureInfo* picture);

// The stored rate: pictures per second x 1001, truncated.
uint32_t RateToField(double rate);
double RateFromField(uint32_t field);

// Intra DC bytes: inner codes 0, 1 and 8 use a signed form, every other code
// the DC value itself (0..255).
uint8_t DcToByte(int innerFormat, int dc);
int DcFromByte(int innerFormat, uint8_t byte);

// The chrominance vector of an inter macroblock's luminance vector `v`
// (half samples), by the rule of the inner code.
int ChromaVector(int innerFormat, int v);

}  // namespace pv::codec::wrapper
