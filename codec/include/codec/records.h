// Plain records shared by the codec's readers, writers, picture decoder and
// decoder object. They hold no pointers to owned memory; each component keeps
// pointers to the records owned by the decoder object.
#pragma once

#include <array>
#include <cstdint>
#include <iosfwd>

namespace pv::codec {

// Result of the codec's operations (the decoder's public calls and the
// stream readers' header operations). The values are the codes the
// decoder's plain interface has always given.
enum class Result : int32_t {
    kDone = 0,
    kNothingDelivered = -1,  // the call ran but no picture resulted
    kNeedMoreData = 2,       // not enough input, or refused
    kNotSynchronised = 4,    // no sequence header yet (or no usable picture size)
    kStartCodeNotFound = 5,  // the expected start code or header is not there
};
using enum Result;
// Writes the result's name ("done", "not synchronised", ...).
std::ostream& operator<<(std::ostream& out, Result result);

// Markers for "not given" fields of SequenceParams.
inline constexpr uint8_t kByteNotGiven = 0xFE;
inline constexpr int32_t kIntNotGiven = -2;
inline constexpr double kRateNotGiven = -2.0;

// Format code of an MPEG-4 visual stream (any other code selects the wrapper
// stream).
inline constexpr uint8_t kFormatMpeg4Visual = 4;

// Largest picture the codec accepts, in macroblocks; smaller than 2 each way
// is refused too.
inline constexpr int32_t kMinPictureMb = 2;
inline constexpr int32_t kMaxWidthMb = 128;
inline constexpr int32_t kMaxHeightMb = 128;

// The sequence record; copied whole to and from callers.
struct SequenceParams {
    uint8_t interlaced = kByteNotGiven;    // 0 progressive, 1 interlaced
    uint8_t format = kByteNotGiven;        // reader format code
    uint8_t pictureTypes = kByteNotGiven;  // 3 when B pictures may occur
    int32_t widthMb = kIntNotGiven;
    int32_t heightMb = kIntNotGiven;
    double rate = kRateNotGiven;  // pictures per second
    // Fields of the codec's own parameter block (user data behind a group
    // header) that the readers carry for the stream writers; decoding does
    // not depend on them. The two format codes are 7-bit values that default
    // to the reader's own codes: the syntax of the coded pictures (4 for
    // MPEG-4) and that of the stream carrying them (4 for MPEG-4).
    uint8_t codingFormat = kByteNotGiven;
    uint8_t containerFormat = kByteNotGiven;
    uint8_t modeDetail = kByteNotGiven;  // low half of the mode byte beside pictureTypes; 1
    // Non-zero: B pictures use the codec's compact macroblock header (a skip
    // bit with a direction, or a mode and the P-picture header) instead of
    // the standard one.
    uint8_t compactMacroblocks = kByteNotGiven;
    uint8_t carriedFlag = kByteNotGiven;  // one flag bit of the parameter block; 0
    uint8_t matricesPresent = 0;
    std::array<uint8_t, 64> intraMatrix{};     // row-major
    std::array<uint8_t, 64> nonIntraMatrix{};  // row-major
};

// A record with nothing known yet: what a decoder builds when the caller
// gives none.
SequenceParams DefaultSequenceParams(uint8_t format, uint8_t compactMacroblocks);

// True when every field the header search needs is given.
bool IsComplete(const SequenceParams& params);

enum PictureType : uint8_t {
    kPictureI = 0,
    kPictureP = 1,
    kPictureB = 2,
    kPictureNotCoded = 3,
};

// Values of the three fields the wrapper stream's picture record carries for
// the MPEG-2 writer's temporal reference (the MPEG-4 reader leaves them 0).
inline constexpr int32_t kCarriedInDisplayOrder = 1;  // reorderMode
inline constexpr int32_t kAdjustFirstFields = 0;      // fieldAdjustment
inline constexpr int32_t kTopField = 1;               // fieldParity
inline constexpr int32_t kBottomField = 2;

// The record of one picture.
struct PictureInfo {
    double seconds = 0.0;  // ticks / rate, set by the decoder
    // Carried by the wrapper stream's picture record (20, 9 and 2 bits), read
    // only by the MPEG-2 writer, never by the decoder:
    // kCarriedInDisplayOrder: the source pictures are already in display
    // order: no sequence header is repeated before a group and the temporal
    // reference gets no reordering delay.
    int32_t reorderMode = 0;
    // kAdjustFirstFields: the field pictures at the start of a group take
    // the temporal reference of their field (see fieldParity); any other
    // value keeps the counted one.
    int32_t fieldAdjustment = 0;
    // kTopField or kBottomField: the field the picture was coded as.
    int32_t fieldParity = 0;
    double ticks = 0.0;  // time in picture periods
    uint8_t type = kPictureI;
    double quantSum = 0.0;  // sum (then average) of the macroblock quantisers
};

// Decode region and post-filter mode.
struct DecodeRect {
    int8_t mode = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
// A region that covers every picture the codec takes (it is clipped to the
// picture), with no post-filter.
inline constexpr DecodeRect kWholePicture{0, 0, 0, 4096, 4096};

// Macroblock flags.
inline constexpr uint8_t kMbIntra = 0x01;
inline constexpr uint8_t kMbPatternPresent = 0x02;
inline constexpr uint8_t kMbBackward = 0x04;
inline constexpr uint8_t kMbForward = 0x08;  // forward prediction, or not coded
inline constexpr uint8_t kMbQuantChange = 0x10;
inline constexpr uint8_t kMbFourVectors = 0x20;
inline constexpr uint8_t kMbDirect = 0x40;

// Where the DC (and, with AC prediction, the first row or column) of an intra
// block is predicted from.
enum class PredictFrom : uint8_t {
    kNone = 0,   // inter block
    kLeft = 1,   // block A: with AC prediction the first column, vertical scan
    kAbove = 2,  // block C: with AC prediction the first row, horizontal scan
};

struct BlockRef {
    uint8_t* block = nullptr;
    int32_t stride = 0;
};

// One macroblock as the reader leaves it (the parse output the pixel stage
// reconstructs from).
//
// Blocks are numbered 0-3 luminance (raster order inside the macroblock), 4 Cb,
// 5 Cr; block k is coded when bit 5 - k of `codedBlockPattern` is set. The
// coefficients of every block are in the ReaderWorkArea: as run/level lists in
// scan order and, resolved through the scan that applies (zigzag, or with
// `acPredicted` the alternate scan of the block's `predictFrom` direction), as
// 64 quantised levels in raster order. Intra blocks carry their DC level
// (prediction applied) in `dc` and at raster position 0; the AC prediction
// itself (adding the neighbour's first row or column) is left to the pixel
// stage, which knows the neighbours' levels and quantisers.
//
// Vectors are in half samples of the block's plane (quarter samples when the
// stream says so). `vectorX/Y` hold the forward vector (P pictures, forward
// and interpolated B macroblocks), the backward vector of a backward B
// macroblock, or the coded delta of a direct B macroblock; `backwardX/Y`
// hold the backward vector of an interpolated B macroblock (luminance,
// chrominance). Blocks 4 and 5 carry the chrominance vector.
//
// Flags: kMbIntra; kMbForward alone with `notCoded` for a skipped P
// macroblock or a B macroblock skipped because its co-located one was not
// coded (zero vector, no coefficients); kMbDirect with pattern 0 and a zero
// delta for a B macroblock coded as "direct, nothing else". `damaged` means an
// invalid code ended the macroblock: the rest of the picture cannot be read.
struct MacroblockRecord {
    int32_t column = 0;
    int32_t row = 0;
    std::array<int32_t, 6> dc{};  // intra: DC level; inter: DC reciprocal
    std::array<int32_t, 6> vectorX{};
    std::array<int32_t, 6> vectorY{};
    uint8_t flags = 0;
    int8_t quantiser = 0;
    uint8_t codedBlockPattern = 0;  // bit 5 = block 0 ... bit 0 = block 5

    // Reader working space and the details the pixel stage needs.
    std::array<int32_t, 2> backwardX{};  // luminance, chrominance
    std::array<int32_t, 2> backwardY{};
    std::array<int32_t, 6> dcValue{};  // DC level x dc_scaler, for prediction
    std::array<PredictFrom, 6> predictFrom{};
    bool acPredicted = false;  // the intra macroblock's ac_pred_flag
    bool notCoded = false;     // skipped: no bits, no coefficients
    bool damaged = false;      // an invalid code ended the macroblock
    // A video packet starts here: intra blocks of earlier macroblocks are no
    // prediction source.
    bool startsPacket = false;

    // Set by the pixel stage.
    std::array<BlockRef, 6> filterBlocks{};
    std::array<BlockRef*, 3> filterPlanes{};
    uint8_t* outputTarget = nullptr;
    int32_t outputPitch = 0;
    bool show = true;
};

// Per-block results of ReadMacroblock.
struct ReaderWorkArea {
    std::array<std::array<uint8_t, 64>, 6> runs{};    // zero run before each coefficient
    std::array<std::array<int32_t, 64>, 6> levels{};  // quantised level of each coefficient
    std::array<int32_t, 6> counts{};  // coefficients per block; an intra DC is not counted
    // The same coefficients placed at their raster positions (row * 8 + column);
    // an intra block's DC level at position 0.
    std::array<std::array<int32_t, 64>, 6> coefficients{};
};

// One per macroblock, filled by the writers.
struct MacroblockIndexEntry {
    int32_t startByte = 0;
    int32_t endByte = 0;
    uint8_t startBitsPending = 0;
    uint8_t endBitsPending = 0;
    uint8_t quantiser = 0;
    uint8_t notIntra = 0;
    int16_t gobNumber = 0;
    int16_t macroblockNumber = 0;
    int16_t predictorX = 0;
    int16_t predictorY = 0;
    int16_t reserved0 = 0;
    int16_t reserved1 = 0;
};
static_assert(sizeof(MacroblockIndexEntry) == 24);

}  // namespace pv::codec
