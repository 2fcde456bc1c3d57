/*
 * Turns intra pictures into complete baseline JPEG images and writes nothing for other picture
 * types. WriteSequenceHeader picks the base quantiser matrix and builds the Huffman codes, so it
 * has to run before the first picture. WritePictureHeader then resets the entropy state and emits
 * the header segments, WriteMacroblock codes six blocks from the run and level lists in the work
 * area, and FinishPicture closes the image. Headers go straight to PutBits, while scan data passes
 * through PutEntropyBits, which gathers whole bytes so that it can stuff them.
 */
#include "codec/writers/jpeg_writer.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "codec/block_tables.h"
#include "codec/writers/macroblock_entry.h"

namespace pv::codec {
namespace {

constexpr uint16_t kStartOfImage = 0xFFD8;
constexpr uint16_t kEndOfImage = 0xFFD9;
constexpr uint16_t kDefineQuantisation = 0xFFDB;
constexpr uint16_t kStartOfFrame = 0xFFC0;
constexpr uint16_t kDefineHuffman = 0xFFC4;
constexpr uint16_t kStartOfScan = 0xFFDA;
// Stands for sixteen zero coefficients with no value after them: run 15 in the high nibble, size 0
// in the low one.
constexpr int kZeroRun = 0xF0;
constexpr int kEndOfBlockSymbol = 0x00;
// The AC tables below have symbols for sizes up to 10 only, so a level of 1024 or more would
// select a symbol without a code.
constexpr int kLargestAcLevel = 1023;  // ten bits in a baseline image

// The MPEG-1 default intra quantiser matrix, row-major.
constexpr std::array<uint8_t, 64> kMpeg1IntraMatrix = {
    8,  16, 19, 22, 26, 27, 29, 34, 16, 16, 22, 24, 27, 29, 34, 37, 19, 22, 26, 27, 29, 34,
    34, 38, 22, 22, 26, 27, 29, 34, 37, 40, 22, 26, 27, 29, 32, 35, 40, 48, 26, 27, 29, 32,
    35, 40, 48, 58, 26, 27, 29, 34, 38, 46, 56, 69, 27, 29, 35, 38, 46, 56, 69, 83,
};

// T.81 Annex K, Tables K.3 to K.6: code counts per length 1..16 and the
// symbols in code order.
struct HuffmanSpec {
    // The high nibble is 0 for DC and 1 for AC; the low nibble is the table id that the scan
    // header refers to.
    uint8_t classAndId;
    std::array<uint8_t, 16> counts;
    // Must hold as many bytes as counts adds up to, 12 in the DC tables and 162 in the AC tables,
    // because WriteSequenceHeader takes one symbol per counted code.
    std::vector<uint8_t> symbols;
};

// The order is DC luma, DC chroma, AC luma, AC chroma. PutBlock picks from codes_ by these
// positions, so reordering the entries would pair blocks with the wrong codes.
const std::array<HuffmanSpec, 4>& StandardTables() {
    static const std::array<HuffmanSpec, 4> tables = {{
        {0x00,
         {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {0x01,
         {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {0x10,
         {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d},
         {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61,
          0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52,
          0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25,
          0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45,
          0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64,
          0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
          0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99,
          0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6,
          0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3,
          0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8,
          0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}},
        {0x11,
         {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77},
         {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61,
          0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33,
          0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18,
          0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44,
          0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63,
          0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
          0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97,
          0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4,
          0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca,
          0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7,
          0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa}},
    }};
    return tables;
}

}  // namespace

JpegWriter::JpegWriter(SequenceParams* params, PictureInfo* picture, ReaderWorkArea* workArea,
                       int8_t code)
    : StreamWriter(params, picture, workArea, code) {}

// Folds the picture quantiser into the matrix, because baseline JPEG has no quantiser scale of its
// own. The result is in zigzag order, as the quantisation segment needs it, while the input is
// row-major.
std::array<uint8_t, 64> JpegWriter::ScaledTable(const std::array<uint8_t, 64>& table, int q) {
    std::array<uint8_t, 64> entries{};
    const auto signedQ = static_cast<int>(static_cast<int8_t>(q));
    for (std::size_t j = 0; j < 64; ++j) {
        const int base = table[kZigzagScan[j]];
        // MPEG rebuilds a coefficient as level * q * matrix / 8, hence the shift: q 2 with base 19
        // gives 38 >> 3 = 4. The DC entry is independent of q and stays at its base value.
        const int value = j == 0 ? base : (signedQ * base) >> 3;
        // Entries are 8 bits wide and may not be zero: q 31 with base 83 gives 321, which is
        // stored as 255.
        entries[j] = static_cast<uint8_t>(std::clamp(value, 1, 255));
    }
    return entries;
}

// Only prepares state and emits no bits, since each JPEG image carries its own headers.
int JpegWriter::WriteSequenceHeader() {
    quantTable_ = params_->matricesPresent != 0 ? params_->intraMatrix : kMpeg1IntraMatrix;
    // Canonical codes (T.81 Annex C): counted upwards, doubled at each new
    // length.
    for (std::size_t t = 0; t < 4; ++t) {
        const HuffmanSpec& spec = StandardTables()[t];
        // Symbols missing from a table keep length 0, for which PutSymbol writes nothing.
        codes_[t] = {};
        uint16_t code = 0;
        std::size_t k = 0;
        for (int length = 1; length <= 16; ++length) {
            for (int i = 0; i < spec.counts[static_cast<std::size_t>(length - 1)]; ++i) {
                // For DC luma, symbol 0 gets 00. The counter then goes from 1 to 2, so symbols 1
                // to 5 get 010 to 110, and 7 doubles to 14, which makes symbol 6 1110.
                codes_[t][spec.symbols[k++]] = {code, static_cast<uint8_t>(length)};
                ++code;
            }
            code = static_cast<uint16_t>(code << 1);
        }
    }
    return static_cast<int>(bitsWritten());
}

void JpegWriter::PutSegment(uint16_t marker, std::span<const uint8_t> body) {
    PutBits(16, marker);
    // The length field counts its own two bytes but not the marker: the 15-byte frame body below
    // is announced as 17.
    PutBits(16, static_cast<uint32_t>(body.size() + 2));
    for (uint8_t byte : body) {
        PutBits(8, byte);
    }
}

int JpegWriter::WritePictureHeader() {
    // The other methods of the picture test this flag, so a picture of another type passes through
    // without output.
    writing_ = picture_->type == kPictureI;
    if (!writing_) {
        return static_cast<int>(bitsWritten());
    }
    // A scan starts with zero predictors and an empty bit buffer; values left from the picture
    // before would corrupt the first blocks.
    dcPredictor_ = {};
    entropyBits_ = 0;
    entropyCount_ = 0;
    PutBits(16, kStartOfImage);

    std::vector<uint8_t> body = {0x00};  // 8-bit entries, table 0
    const auto entries = ScaledTable(quantTable_, static_cast<int>(picture_->quantSum));
    body.insert(body.end(), entries.begin(), entries.end());
    PutSegment(kDefineQuantisation, body);

    // The size is in whole macroblocks: 45 by 30 macroblocks give 720 by 480.
    const auto height = static_cast<uint16_t>(params_->heightMb * 16);
    const auto width = static_cast<uint16_t>(params_->widthMb * 16);
    // After precision, height, width and component count come three bytes per component: id,
    // sampling factors, quantisation table. Luma at 0x22 and chroma at 0x11 make a unit of four
    // luma blocks, then one of each chroma, which is the order WriteMacroblock follows.
    const uint8_t frame[] = {8,
                             static_cast<uint8_t>(height >> 8),
                             static_cast<uint8_t>(height),
                             static_cast<uint8_t>(width >> 8),
                             static_cast<uint8_t>(width),
                             3,
                             1,
                             0x22,
                             0,
                             2,
                             0x11,
                             0,
                             3,
                             0x11,
                             0};
    PutSegment(kStartOfFrame, frame);

    // All four tables share one segment, which the format allows.
    body.clear();
    for (const HuffmanSpec& spec : StandardTables()) {
        body.push_back(spec.classAndId);
        body.insert(body.end(), spec.counts.begin(), spec.counts.end());
        body.insert(body.end(), spec.symbols.begin(), spec.symbols.end());
    }
    PutSegment(kDefineHuffman, body);

    // Component 1 uses DC and AC tables 0, components 2 and 3 use tables 1. The last three bytes
    // select coefficients 0 to 63 in a single pass.
    const uint8_t scan[] = {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
    PutSegment(kStartOfScan, scan);
    return static_cast<int>(bitsWritten());
}

// Takes the low n bits of v, highest first. Up to seven bits stay in entropyBits_ between calls,
// so nothing else may be written to the stream until FinishPicture has emptied it.
void JpegWriter::PutEntropyBits(int n, uint32_t v) {
    for (int i = n - 1; i >= 0; --i) {
        entropyBits_ = (entropyBits_ << 1) | ((v >> i) & 1);
        if (++entropyCount_ == 8) {
            PutBits(8, entropyBits_);
            if (entropyBits_ == 0xFF) {
                PutBits(8, 0x00);  // so that no marker appears in the data
            }
            entropyBits_ = 0;
            entropyCount_ = 0;
        }
    }
}

void JpegWriter::PutSymbol(const CodeTable& table, int symbol) {
    const HuffmanCode c = table[static_cast<std::size_t>(symbol & 0xFF)];
    PutEntropyBits(c.length, c.code);
}

// Negative values are sent as value - 1 cut to size bits, so the first bit shows the sign: with
// size 3, 5 becomes 101 and -5 becomes 010. Size 0 needs no bits.
void JpegWriter::PutValueBits(int size, int value) {
    if (size > 0) {
        PutEntropyBits(size,
                       static_cast<uint32_t>(value < 0 ? value - 1 : value) & ((1u << size) - 1));
    }
}

// Blocks 0 to 3 are luma and share predictor 0; blocks 4 and 5 are chroma with predictors 1 and 2.
void JpegWriter::PutBlock(int block, int dc) {
    const bool luma = block < 4;
    const auto k = static_cast<std::size_t>(luma ? 0 : block - 3);
    const CodeTable& dcCodes = codes_[luma ? 0 : 1];
    const CodeTable& acCodes = codes_[luma ? 2 : 3];
    // JPEG centres samples on zero, so mid-grey 128 becomes 0. With dc in 0 to 255 the difference
    // stays within -255 to 255, which the DC tables cover.
    const int v = dc - 128;
    const int diff = v - dcPredictor_[k];
    dcPredictor_[k] = v;
    const int dcSize = SizeCategory(std::abs(diff));
    PutSymbol(dcCodes, dcSize);
    PutValueBits(dcSize, diff);

    const auto b = static_cast<std::size_t>(block);
    const int count = std::clamp(workArea_->counts[b], 0, 63);
    int position = 1;
    for (int i = 0; i < count && position < 64; ++i) {
        int run = workArea_->runs[b][static_cast<std::size_t>(i)];
        const int level = std::clamp(workArea_->levels[b][static_cast<std::size_t>(i)],
                                     -kLargestAcLevel, kLargestAcLevel);
        // Counts the full run before the loop below shortens it. A run of 2 at position 1 places
        // the coefficient at 3 and moves position to 4.
        position += run + 1;
        // A symbol has four bits for the run, so 18 zeros become one kZeroRun and a remaining run
        // of 2.
        while (run >= 16) {
            PutSymbol(acCodes, kZeroRun);
            run -= 16;
        }
        const int size = SizeCategory(std::abs(level));
        // Run 2 with size 3 gives symbol 0x23.
        PutSymbol(acCodes, run * 16 + size);
        PutValueBits(size, level);
    }
    // When the last coefficient sits at position 63 the block is already full, and an end-of-block
    // symbol would be read as part of the next block.
    if (position < 64) {
        PutSymbol(acCodes, kEndOfBlockSymbol);
    }
}

// Macroblocks must arrive in raster order, since the scan carries no addresses. The neighbours are
// not needed because the DC predictors are the only prediction used.
int JpegWriter::WriteMacroblock(const MacroblockRecord* /*aboveLeft*/,
                                const MacroblockRecord* /*above*/,
                                const MacroblockRecord* /*aboveRight*/,
                                const MacroblockRecord* /*left*/, const MacroblockRecord* mb,
                                MacroblockIndexEntry* /*info*/) {
    if (mb == nullptr || !writing_) {
        return static_cast<int>(bitsWritten());
    }
    for (int k = 0; k < 6; ++k) {
        PutBlock(k, std::clamp(DcInEighths(*mb, k), 0, 255));
    }
    return static_cast<int>(bitsWritten());
}

int JpegWriter::FinishPicture() {
    if (!writing_) {
        return static_cast<int>(bitsWritten());
    }
    if (entropyCount_ > 0) {
        PutEntropyBits(8 - entropyCount_, 0);
    }
    PutBits(16, kEndOfImage);
    // Further macroblocks or a second call write nothing until the next intra picture header.
    writing_ = false;
    return static_cast<int>(bitsWritten());
}

}  // namespace pv::codec
