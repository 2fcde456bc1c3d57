/*
 * Converts sequence, group and picture headers between the codec's records and a byte-aligned,
 * big-endian form, and maps DC values, rates and chroma vectors to the ranges that go with it.
 * Writers compute the full size first and return 0, with nothing written, when the output is too
 * small. Readers return a status and the bytes taken, and fill the parameter or picture record
 * only once the whole record has been accepted. The byte layout exists twice, in a put and a get
 * half, and both must change together.
 */
#include "codec/wrapper/wrapper_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pv/base/byte_reader.h"
#include "pv/base/byte_writer.h"

namespace pv::codec::wrapper {
namespace {

// Bytes 4-22, shared by the sequence and the group record.
void PutCommonFields(const SequenceParams& p, uint8_t* at) {
    at[4] = p.interlaced;
    // The bit is added only in the stored byte. GetCommonFields does not remove it, so a format
    // that has been read back carries it.
    at[5] = static_cast<uint8_t>(p.format | kWrapperFormatBit);
    at[6] = p.pictureTypes;
    base::StoreU32Be(at + 7, static_cast<uint32_t>(p.widthMb));
    base::StoreU32Be(at + 11, static_cast<uint32_t>(p.heightMb));
    base::StoreU32Be(at + 15, RateToField(p.rate));
    at[19] = p.codingFormat;
    at[20] = p.containerFormat;
    at[21] = p.modeDetail;
    at[22] = p.carriedFlag;
}

void GetCommonFields(const uint8_t* at, SequenceParams* p) {
    p->interlaced = at[4];
    p->format = at[5];
    p->pictureTypes = at[6];
    p->widthMb = static_cast<int32_t>(base::LoadU32Be(at + 7));
    p->heightMb = static_cast<int32_t>(base::LoadU32Be(at + 11));
    p->rate = RateFromField(base::LoadU32Be(at + 15));
    p->codingFormat = at[19];
    p->containerFormat = at[20];
    p->modeDetail = at[21];
    p->carriedFlag = at[22];
}

void PutMatrices(const SequenceParams& p, uint8_t* at) {
    std::memcpy(at, p.intraMatrix.data(), 64);
    std::memcpy(at + 64, p.nonIntraMatrix.data(), 64);
}

void GetMatrices(const uint8_t* at, SequenceParams* p) {
    std::memcpy(p->intraMatrix.data(), at, 64);
    std::memcpy(p->nonIntraMatrix.data(), at + 64, 64);
}

// Text block bytes (raw bytes, characters, terminator; no padding) of a
// text, within the block limit.
std::size_t TextBlock(std::span<const char> text, uint8_t* block) {
    std::size_t n = 0;
    std::size_t i = 0;
    // A leading 0xFF announces ten raw bytes, copied without looking for a terminator because
    // zeros may occur among them. ReadGroupRecord applies the same rule.
    if (!text.empty() && static_cast<uint8_t>(text[0]) == 0xFF) {
        for (; i < 10 && i < text.size(); ++i) {
            block[n++] = static_cast<uint8_t>(text[i]);
        }
    }
    // The + 1 keeps one byte free for the terminator, so a longer text is cut rather than written
    // past the block.
    for (; i < text.size() && text[i] != 0 && n + 1 < kTextBlockLimit; ++i) {
        block[n++] = static_cast<uint8_t>(text[i]);
    }
    block[n++] = 0;
    return n;
}

std::size_t PaddedTo4(std::size_t n) {
    // Rounds up to a multiple of four: 5 becomes 8, while 8 and 0 stay as they are.
    return (n + 3) & ~std::size_t{3};
}

}  // namespace

// Stores the rate times 1001, with the fraction cut off: 25 becomes 25025, which RateFromField
// turns back into 25.
uint32_t RateToField(double rate) {
    const double v = rate * 1001.0;
    // Written as a negation so that NaN, for which every comparison is false, also ends up as 0.
    // Together with the upper limit this keeps the cast within range.
    if (!(v > 0.0)) {
        return 0;
    }
    return v >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(v);
}

double RateFromField(uint32_t field) {
    return static_cast<double>(field) / 1001.0;
}

// For formats 0, 1 and 8 the lower half is stored negated and the upper half minus 128: 100
// becomes -100 (byte 156) and 200 becomes 72. DcFromByte tells the halves apart by the sign. Byte
// 0 reads back as 128.
uint8_t DcToByte(int innerFormat, int dc) {
    const int d = std::clamp(dc, 0, 255);
    if (innerFormat == 0 || innerFormat == 1 || innerFormat == 8) {
        return static_cast<uint8_t>(d < 128 ? -d : d - 128);
    }
    return static_cast<uint8_t>(d);
}

int DcFromByte(int innerFormat, uint8_t byte) {
    if (innerFormat == 0 || innerFormat == 1 || innerFormat == 8) {
        const auto v = static_cast<int8_t>(byte);
        return v < 0 ? -v : v + 128;
    }
    return byte;
}

// Halves a luma vector component by the format's own rounding. Formats 0, 1 and 8 round towards
// zero, so 3 gives 1 and -3 gives -1. Format 2 clears the low bit, so 6 gives 2 and -6 gives -2.
// The others set the low bit unless v is a multiple of four, so 5 gives 3 and 4 gives 2.
int ChromaVector(int innerFormat, int v) {
    if (innerFormat == 0 || innerFormat == 1 || innerFormat == 8) {
        return (v + (v < 0 ? 1 : 0)) >> 1;
    }
    if (innerFormat == 2) {
        return ((v + (v < 0 ? 2 : 0)) >> 1) & ~1;
    }
    return (v >> 1) | ((v & 3) != 0 ? 1 : 0);
}

std::size_t WriteSequenceRecord(const SequenceParams& params, std::span<uint8_t> out) {
    const bool matrices = params.matricesPresent != 0;
    const std::size_t size = kSequenceRecordBytes + (matrices ? kMatricesBytes : 0);
    if (out.size() < size) {
        return 0;
    }
    uint8_t* at = out.data();
    base::StoreU32Be(at, kSequenceStartCode);
    PutCommonFields(params, at);
    at[23] = matrices ? 1 : 0;
    if (matrices) {
        PutMatrices(params, at + kSequenceRecordBytes);
    }
    return size;
}

RecordRead ReadSequenceRecord(std::span<const uint8_t> in, SequenceParams* params) {
    if (in.size() < kSequenceRecordBytes) {
        return {kNeedMoreData, 0};
    }
    if (base::LoadU32Be(in.data()) != kSequenceStartCode) {
        return {kStartCodeNotFound, 0};
    }
    // Any nonzero byte means that matrices follow, which decides how long the record is. The
    // second size check is needed because the first covers only the fixed part.
    const bool matrices = in[23] != 0;
    const std::size_t size = kSequenceRecordBytes + (matrices ? kMatricesBytes : 0);
    if (in.size() < size) {
        return {kNeedMoreData, 0};
    }
    GetCommonFields(in.data(), params);
    params->matricesPresent = matrices ? 1 : 0;
    if (matrices) {
        GetMatrices(in.data() + kSequenceRecordBytes, params);
    }
    return {kDone, size};
}

std::size_t WriteGroupRecord(const SequenceParams& params, std::span<const char> text,
                             std::span<uint8_t> out) {
    const bool matrices = params.matricesPresent != 0;
    // A text that starts with a zero counts as no text: its flag stays clear and no block is
    // written.
    const bool hasText = !text.empty() && text[0] != 0;
    uint8_t block[kTextBlockLimit];
    const std::size_t textBytes = hasText ? TextBlock(text, block) : 0;
    const std::size_t size =
        kGroupRecordBytes + (matrices ? kMatricesBytes : 0) + PaddedTo4(textBytes);
    if (out.size() < size) {
        return 0;
    }
    uint8_t* at = out.data();
    // Clears the padding behind the text and any byte of the fixed part that is not set below.
    std::memset(at, 0, size);
    base::StoreU32Be(at, kGroupStartCode);
    PutCommonFields(params, at);
    // Bit 0 announces the matrices and bit 1 the text. The reader relies on their order, matrices
    // first.
    at[23] = static_cast<uint8_t>((matrices ? 1 : 0) | (hasText ? 2 : 0));
    std::size_t n = kGroupRecordBytes;
    if (matrices) {
        PutMatrices(params, at + n);
        n += kMatricesBytes;
    }
    std::memcpy(at + n, block, textBytes);
    return size;
}

RecordRead ReadGroupRecord(std::span<const uint8_t> in, SequenceParams* params,
                           std::span<char> text) {
    if (in.size() < kGroupRecordBytes) {
        return {kNeedMoreData, 0};
    }
    if (base::LoadU32Be(in.data()) != kGroupStartCode) {
        return {kStartCodeNotFound, 0};
    }
    const uint8_t flags = in[23];
    const bool matrices = (flags & 1) != 0;
    std::size_t n = kGroupRecordBytes + (matrices ? kMatricesBytes : 0);
    if (in.size() < n) {
        return {kNeedMoreData, 0};
    }
    std::size_t stored = 0;
    // Keeps at most 127 characters and leaves room for the terminator. Characters beyond that are
    // still parsed but dropped, so a small or empty text span does not change the record's length.
    auto store = [&](uint8_t c) {
        if (stored + 1 < text.size() && stored < 127) {
            text[stored++] = static_cast<char>(c);
        }
    };
    std::size_t textBytes = 0;
    if ((flags & 2) != 0) {
        const std::span<const uint8_t> block = in.subspan(n);
        std::size_t i = 0;
        if (!block.empty() && block[0] == 0xFF) {
            if (block.size() < 10) {
                return {kNeedMoreData, 0};
            }
            for (; i < 10; ++i) {
                store(block[i]);
            }
        }
        while (i < block.size() && block[i] != 0) {
            store(block[i++]);
        }
        if (i == block.size()) {
            return {kNeedMoreData, 0};  // no terminator yet
        }
        textBytes = i + 1;
        // Unlike the other failures this one reports a nonzero length, so the caller can step over
        // the record. The parameters are left alone.
        if (textBytes > kTextBlockLimit) {
            // The bytes read stay taken.
            if (!text.empty()) {
                text[stored] = 0;
            }
            return {kStartCodeNotFound, n + textBytes};
        }
        // The padding has to be there too, since it is part of the length returned at the end.
        if (in.size() < n + PaddedTo4(textBytes)) {
            return {kNeedMoreData, 0};
        }
    }
    // Nothing is stored in params before this point, so a call that needs more data can be
    // repeated from the record's start. The text span, however, may already have been partly
    // overwritten by such a call.
    GetCommonFields(in.data(), params);
    params->matricesPresent = matrices ? 1 : 0;
    if (matrices) {
        GetMatrices(in.data() + kGroupRecordBytes, params);
    }
    if (!text.empty()) {
        text[stored] = 0;
    }
    return {kDone, n + PaddedTo4(textBytes)};
}

std::size_t WritePictureRecord(const PictureInfo& picture, bool interlaced,
                               std::span<uint8_t> out) {
    if (out.size() < kPictureRecordBytes) {
        return 0;
    }
    const double ticks = std::max(picture.ticks, 0.0);
    // The cap leaves room for the doubling: 0x0FFFFFFF * 2 still fits the 29 bits of the number.
    auto number = static_cast<uint32_t>(std::min(ticks, double{0x0FFFFFFF}));
    if (interlaced) {
        number *= 2;
    }
    number &= 0x1FFFFFFF;
    uint8_t* at = out.data();
    base::StoreU32Be(at, kPictureStartCode);
    // The top bit is set, then come two bits of type and the upper five of the number. Type 2 with
    // number 200 gives bytes C0 00 00 C8.
    at[4] = static_cast<uint8_t>(0x80 | (picture.type & 3) << 5 | number >> 24);
    at[5] = static_cast<uint8_t>(number >> 16);
    at[6] = static_cast<uint8_t>(number >> 8);
    at[7] = static_cast<uint8_t>(number);
    const auto reorder = static_cast<uint32_t>(picture.reorderMode) & 0xFFFFF;
    // From the top: a set bit, two bits of parity, nine of adjustment and the upper four of the
    // 20-bit reorder mode, whose other 16 bits fill the next two bytes.
    const uint32_t fields = 0x8000 | (static_cast<uint32_t>(picture.fieldParity) & 3) << 13 |
                            (static_cast<uint32_t>(picture.fieldAdjustment) & 0x1FF) << 4 |
                            reorder >> 16;
    at[8] = static_cast<uint8_t>(fields >> 8);
    at[9] = static_cast<uint8_t>(fields);
    at[10] = static_cast<uint8_t>(reorder >> 8);
    at[11] = static_cast<uint8_t>(reorder);
    return kPictureRecordBytes;
}

RecordRead ReadPictureRecord(std::span<const uint8_t> in, bool interlaced, PictureInfo* picture) {
    if (in.size() < kPictureRecordBytes) {
        return {kNeedMoreData, 0};
    }
    if (base::LoadU32Be(in.data()) != kPictureStartCode) {
        return {kStartCodeNotFound, 0};
    }
    const uint8_t* at = in.data();
    picture->type = static_cast<uint8_t>((at[4] >> 5) & 3);
    uint32_t number = (at[4] & 0x1Fu) << 24 | static_cast<uint32_t>(at[5]) << 16 |
                      static_cast<uint32_t>(at[6]) << 8 | at[7];
    // Undoes the writer's doubling; an odd number loses its half, so 200 and 201 both give 100
    // ticks.
    if (interlaced) {
        number /= 2;
    }
    picture->ticks = number;
    const uint32_t fields = static_cast<uint32_t>(at[8]) << 8 | at[9];
    picture->fieldParity = static_cast<int32_t>((fields >> 13) & 3);
    picture->fieldAdjustment = static_cast<int32_t>((fields >> 4) & 0x1FF);
    picture->reorderMode =
        static_cast<int32_t>((fields & 0xF) << 16 | static_cast<uint32_t>(at[10]) << 8 | at[11]);
    return {kDone, kPictureRecordBytes};
}

}  // namespace pv::codec::wrapper
