/*
 * Writes pictures as an H.261 stream. Macroblocks arrive row by row, but the stream wants them by
 * groups 11 wide and 3 high, so they are copied into a buffer of three picture rows and written
 * group by group once those rows are complete. The picture header call decides whether the picture
 * is written at all and resets the buffer; finishing the picture writes what is still held. B
 * pictures and sizes other than QCIF and CIF produce no output.
 */
#include "codec/writers/h261_writer.h"

#include <algorithm>
#include <cstdlib>

#include "codec/writers/macroblock_entry.h"
#include "codec/mpeg1_vlc_tables.h"

namespace pv::codec {
namespace {

constexpr uint32_t kPictureStartCode = 0b00000000000000010000;  // 20 bits
constexpr uint32_t kGroupStartCode = 1;                         // 16 bits
// A group is 11 x 3 = 33 macroblocks, so its addresses run from 1 to 33.
constexpr int kGroupWidth = 11;
constexpr int kGroupRows = 3;
// Whole-sample vectors of H.261: -15..15.
constexpr int kVectorLimit = 15;
// TCOEFF codes: the largest level with a code for runs 0..26.
constexpr int kLargestLevel[27] = {15, 7, 5, 4, 3, 3, 2, 2, 2, 2, 2, 1, 1, 1,
                                   1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

// MTYPE codes (H.261 Table 2) of the kinds this writer uses.
constexpr mpeg1::VlcCode kIntraWithQuantiser{0b0000001, 7};
constexpr mpeg1::VlcCode kMotionCompensatedCoded{0b0000000001, 10};  // + MQUANT, MVD, CBP
constexpr mpeg1::VlcCode kMotionCompensatedOnly{0b000000001, 9};     // MVD alone

void Put(StreamWriter& out, mpeg1::VlcCode code) {
    out.PutBits(code.length, code.code);
}

}  // namespace

H261Writer::H261Writer(SequenceParams* params, PictureInfo* picture, ReaderWorkArea* workArea,
                       int8_t code)
    : StreamWriter(params, picture, workArea, code) {}

// In samples these are 176x144 (QCIF) and 352x288 (CIF), the two picture sizes of H.261.
bool H261Writer::CarriesSize(int widthMb, int heightMb) {
    return (widthMb == 11 && heightMb == 9) || (widthMb == 22 && heightMb == 18);
}

int H261Writer::WritePictureHeader() {
    const uint8_t type = picture_->type;
    writing_ = CarriesSize(params_->widthMb, params_->heightMb) && type != kPictureB;
    held_.assign(static_cast<std::size_t>(std::max(params_->widthMb, 0)) * kGroupRows, Held{});
    // -1 means that no group row is held.
    heldRow_ = -1;
    if (!writing_) {
        return static_cast<int>(bitsWritten());
    }
    const bool cif = params_->widthMb == 22;
    AlignAndFlush();
    PutBits(20, kPictureStartCode);
    // The temporal reference has 5 bits and wraps: tick 33 is sent as 1.
    PutBits(5, static_cast<uint32_t>(static_cast<int64_t>(picture_->ticks) & 31));
    // Split screen, document camera, freeze release 0; source format; still
    // image mode off; spare.
    PutBits(6, cif ? 0b000110 : 0b000010);
    PutBits(1, 0);  // PEI
    if (type == kPictureNotCoded) {
        // Every group without macroblocks: nothing changed.
        const int groups = cif ? 12 : 5;
        const int quantiser = std::clamp(static_cast<int>(picture_->quantSum), 1, 31);
        for (int gn = 1; gn <= groups; gn += cif ? 1 : 2) {
            PutGroupHeader(gn, quantiser);
        }
    }
    return static_cast<int>(bitsWritten());
}

void H261Writer::PutGroupHeader(int groupNumber, int quantiser) {
    // No padding before the start code: H.261 has no stuffing bits there,
    // and a reader takes the zeros for the code's own.
    PutBits(16, kGroupStartCode);
    PutBits(4, static_cast<uint32_t>(groupNumber));
    PutBits(5, static_cast<uint32_t>(std::clamp(quantiser, 1, 31)));
    PutBits(1, 0);  // GEI
    groupNumber_ = groupNumber;
    // Address 0 lies before the first macroblock, so the first increment in a group equals the
    // address itself.
    lastMba_[static_cast<std::size_t>(groupNumber)] = 0;
}

// Holds the macroblock instead of writing it at once, so the returned bit count usually does not
// include it yet. The info pointer is kept too and must stay valid until the group is written.
int H261Writer::WriteMacroblock(const MacroblockRecord* /*aboveLeft*/,
                                const MacroblockRecord* /*above*/,
                                const MacroblockRecord* /*aboveRight*/,
                                const MacroblockRecord* /*left*/, const MacroblockRecord* record,
                                MacroblockIndexEntry* info) {
    if (record == nullptr || !writing_ || record->column < 0 ||
        record->column >= params_->widthMb || record->row < 0 || record->row >= params_->heightMb) {
        return static_cast<int>(bitsWritten());
    }
    const int groupRow = record->row - record->row % kGroupRows;
    // A new group row writes the previous one first, even if its last macroblock never arrived.
    if (groupRow != heldRow_) {
        WriteHeldGroups();
        heldRow_ = groupRow;
    }
    // Row 7, column 3 of a CIF picture falls in the group row starting at 6 and takes slot 1 * 22
    // + 3 = 25.
    Held& slot = held_[static_cast<std::size_t>((record->row - groupRow) * params_->widthMb +
                                                record->column)];
    slot.mb = *record;
    // The work area is shared between macroblocks, so its lists must be copied before the next one
    // fills it.
    slot.work = *workArea_;
    slot.info = info;
    slot.present = true;
    if (record->row % kGroupRows == kGroupRows - 1 && record->column == params_->widthMb - 1) {
        WriteHeldGroups();
    }
    return static_cast<int>(bitsWritten());
}

// Walks the held rows one group at a time, left group first. In CIF, held row 6 and first column
// 11 give group 1 + 2 * 2 + 1 = 6.
void H261Writer::WriteHeldGroups() {
    if (heldRow_ < 0) {
        return;
    }
    const int width = params_->widthMb;
    for (int first = 0; first < width; first += kGroupWidth) {
        // QCIF has the odd numbers 1, 3, 5; CIF counts 1..12, two a row.
        const int gn = first / kGroupWidth + (heldRow_ / kGroupRows) * 2 + 1;
        bool started = false;
        for (int r = 0; r < kGroupRows; ++r) {
            for (int c = first; c < first + kGroupWidth; ++c) {
                const Held& h = held_[static_cast<std::size_t>(r * width + c)];
                if (!h.present) {
                    continue;
                }
                if (!started) {
                    // The group's quantiser comes from its first held macroblock.
                    PutGroupHeader(gn, h.mb.quantiser);
                    started = true;
                }
                // The left neighbour is looked up only inside the group, since prediction does not
                // cross its edge.
                const Held* left =
                    c > first ? &held_[static_cast<std::size_t>(r * width + c - 1)] : nullptr;
                PutMacroblock(h, left != nullptr && left->present ? left : nullptr);
            }
        }
    }
    for (Held& h : held_) {
        h.present = false;
    }
    heldRow_ = -1;
}

// Used for the macroblock's own vector and for its neighbour's as predictor, so both go through
// the same rounding and limits that the stream carries. A component of 25 becomes 12, -25 becomes
// -12, and 40 becomes 15.
H261Writer::Vector H261Writer::CarriedVector(const MacroblockRecord& mb) const {
    if ((mb.flags & kMbIntra) != 0 || picture_->type == kPictureI) {
        return {};
    }
    // Half samples to whole ones, toward zero; the block it points at stays
    // inside the picture, as H.261 requires.
    const int left = -16 * mb.column;
    // In the last column this is 0, so the vector cannot point right. With the column inside the
    // picture the lower limit never exceeds the upper one, as std::clamp requires.
    const int right = 16 * (params_->widthMb - 1 - mb.column);
    const int top = -16 * mb.row;
    const int bottom = 16 * (params_->heightMb - 1 - mb.row);
    return {
        std::clamp(mb.vectorX[0] / 2, std::max(left, -kVectorLimit), std::min(right, kVectorLimit)),
        std::clamp(mb.vectorY[0] / 2, std::max(top, -kVectorLimit),
                   std::min(bottom, kVectorLimit))};
}

void H261Writer::PutMacroblock(const Held& held, const Held* left) {
    const MacroblockRecord& mb = held.mb;
    const uint8_t type = picture_->type;
    const bool intra = type == kPictureI || (mb.flags & kMbIntra) != 0;
    // Row 4, column 13 gives 1 * 11 + 2 + 1 = 14.
    const int mba = (mb.row % kGroupRows) * kGroupWidth + mb.column % kGroupWidth + 1;
    // A reference: the assignment at the end of the method updates the group's last sent address,
    // while a skipped macroblock leaves it alone.
    auto& last = lastMba_[static_cast<std::size_t>(groupNumber_)];
    MacroblockIndexEntry entry = BeginIndexEntry(*this, mb, params_->widthMb, intra);
    entry.macroblockNumber = static_cast<int16_t>(mba);
    entry.gobNumber = static_cast<int16_t>(groupNumber_);
    // Intra macroblocks send no pattern in H.261, so all six blocks are written, each with at
    // least its end code.
    const uint8_t pattern = intra ? uint8_t{0x3F} : CoefficientPattern(mb, held.work);
    const Vector vector = CarriedVector(mb);

    // A macroblock in the last column of its group is sent even when it has neither coefficients
    // nor motion.
    const bool lastOfGroupRow = mb.column % kGroupWidth == kGroupWidth - 1;
    if (type == kPictureP && !intra && pattern == 0 && vector.x == 0 && vector.y == 0 &&
        !lastOfGroupRow) {
        FinishIndexEntry(*this, entry, held.info);
        return;  // not coded: the address increment skips it
    }
    // Skipped macroblocks show up only here: address 5 after address 2 gives an increment of 3.
    Put(*this, mpeg1::AddressIncrement(mba - last));
    if (intra) {
        Put(*this, kIntraWithQuantiser);
        PutBits(5, static_cast<uint32_t>(std::clamp<int>(mb.quantiser, 1, 31)));
    } else {
        // Without coefficients the MTYPE without CBP: H.261 has no code for
        // an empty pattern.
        if (pattern != 0) {
            Put(*this, kMotionCompensatedCoded);
            PutBits(5, static_cast<uint32_t>(std::clamp<int>(mb.quantiser, 1, 31)));
        } else {
            Put(*this, kMotionCompensatedOnly);
        }
        // The previous macroblock's vector predicts when it is the one just
        // before in the same row of the group and was motion compensated.
        Vector predictor;
        // Addresses 1, 12 and 23 start the rows of a group. An increment above 1 means the left
        // neighbour was skipped, and the predictor stays zero.
        if (mba != 1 && mba != 12 && mba != 23 && mba - last == 1 && left != nullptr &&
            (left->mb.flags & kMbIntra) == 0) {
            predictor = CarriedVector(left->mb);
        }
        entry.predictorX = static_cast<int16_t>(predictor.x);
        entry.predictorY = static_cast<int16_t>(predictor.y);
        // Differences are sent modulo 32. Vector 12 with predictor -10 gives 22, sent as -10; the
        // decoder gets -20 and adds 32 to return to 12. Vectors lie in -15..15, so one correction
        // is enough.
        for (int d : {vector.x - predictor.x, vector.y - predictor.y}) {
            if (d < -16) {
                d += 32;
            } else if (d > 15) {
                d -= 32;
            }
            const mpeg4::VlcCode c = mpeg4::MotionCodes()[static_cast<std::size_t>(std::abs(d))];
            PutBits(c.length, c.code);
            // The table is indexed by magnitude, so the sign follows as a separate bit, and zero
            // has none.
            if (d != 0) {
                PutBits(1, d < 0 ? 1 : 0);
            }
        }
        if (pattern != 0) {
            Put(*this, mpeg1::CodedBlockPattern(pattern));
        }
    }
    for (int k = 0; k < 6; ++k) {
        if (intra) {
            // INTRADC: DC / 8; 0 and 128 are not codes, 255 means 128.
            const int dc = std::clamp(DcInEighths(mb, k), 1, 254);
            PutBits(8, dc == 128 ? 255 : static_cast<uint32_t>(dc));
        }
        if (((pattern >> (5 - k)) & 1) != 0) {
            PutBlock(held.work, intra, k);
        }
    }
    last = static_cast<uint8_t>(mba);
    FinishIndexEntry(*this, entry, held.info);
}

void H261Writer::PutBlock(const ReaderWorkArea& work, bool intra, int block) {
    const auto b = static_cast<std::size_t>(block);
    const int count = std::clamp(work.counts[b], 0, 64);
    for (int i = 0; i < count; ++i) {
        const int run = work.runs[b][static_cast<std::size_t>(i)] & 63;
        // The escape carries the level as an 8-bit two's complement number in which -128 is not
        // allowed.
        const int level = std::clamp(work.levels[b][static_cast<std::size_t>(i)], -127, 127);
        const int magnitude = std::abs(level);
        // An inter block that is sent has a coefficient, so the end code 10 cannot come first and
        // the shorter code is free for run 0, level 1 or -1. Intra blocks may be empty after the
        // DC and use the normal code.
        if (i == 0 && !intra && run == 0 && magnitude == 1) {
            PutBits(2, level < 0 ? 0b11 : 0b10);  // the first coefficient's short code
            continue;
        }
        // The H.261 table holds fewer pairs than the MPEG-1 one it is read from, so the limits are
        // checked here; run 0 with level 16 is escaped. Testing the run first keeps the array
        // index in range.
        if (run <= 26 && magnitude <= kLargestLevel[run]) {
            const mpeg1::VlcCode c = mpeg1::DctCoefficient(run, magnitude);
            PutBits(c.length, c.code);
            PutBits(1, level < 0 ? 1 : 0);
        } else {
            Put(*this, mpeg1::kDctEscape);
            PutBits(6, static_cast<uint32_t>(run));
            // Level -3 is sent as 0xFD.
            PutBits(8, static_cast<uint32_t>(level) & 0xFF);
        }
    }
    // End of block (intra blocks always come here).
    Put(*this, mpeg1::kEndOfBlock);
}

// Writes the group row still held before aligning, then turns writing off, so macroblocks are
// ignored until the next picture header.
int H261Writer::FinishPicture() {
    if (writing_) {
        WriteHeldGroups();
        AlignAndFlush();
    }
    writing_ = false;
    return static_cast<int>(bitsWritten());
}

}  // namespace pv::codec
