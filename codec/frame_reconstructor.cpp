/*
 * Rebuilds the samples of I, P and B pictures from the macroblock records and levels a reader has
 * parsed. Configure sizes the pictures, BeginPicture chooses the one to write,
 * ReconstructMacroblock fills it one macroblock at a time and EndPicture closes it. Intra blocks
 * are written straight from their coefficients, while other macroblocks are first predicted from
 * the references and then have their residual added. Two anchor pictures take turns as the newest
 * reference, and their times and the stored P vectors carry over to the B pictures that follow.
 */
#include "codec/frame_reconstructor.h"

#include <algorithm>
#include <cmath>

#include "codec/block_tables.h"
#include "codec/chroma_vector.h"
#include "codec/idct.h"
#include "codec/motion_comp.h"

namespace pv::codec {

namespace {

// The block's place in its plane: luminance blocks 0-3 in raster order
// inside the macroblock, 4 Cb, 5 Cr.
struct BlockPlace {
    int plane;
    int x;  // top-left sample in the plane
    int y;
    // Unlike x and y, these count blocks, which is how the intra predictor finds neighbours.
    int bx;  // position on the plane's block grid
    int by;
};

// From this many listed levels an inter block is dequantised as a whole.
constexpr int kDenseBlock = 8;

// True when every coefficient but the DC is zero.
bool OnlyDc(const int16_t coefficients[64]) {
    int16_t any = 0;
    for (int i = 1; i < 64; ++i) {
        // OR keeps every set bit, so values such as 4 and -4 cannot cancel out as they would in a
        // sum.
        any = static_cast<int16_t>(any | coefficients[i]);
    }
    return any == 0;
}

// True when an inter macroblock of a P picture copies its reference's
// samples: skipped, or with zero vectors and no coefficients.
bool CopiesReference(const MacroblockRecord& mb, const ReaderWorkArea& work) {
    if ((mb.flags & kMbIntra) != 0)
        return false;
    if (mb.notCoded)
        return true;
    // Entries 0-3 are the luminance blocks and 4-5 the chrominance ones. One listed level or
    // non-zero vector component is enough to rule out a plain copy.
    for (int b = 0; b < 6; ++b) {
        if (work.counts[b] > 0 || mb.vectorX[b] != 0 || mb.vectorY[b] != 0)
            return false;
    }
    return true;
}

// For the macroblock at column 5, row 2, block 3 gets grid position (11, 5) and sample (88, 40),
// and block 5 gets plane 2 at sample (40, 16).
BlockPlace PlaceOf(int block, int column, int row) {
    if (block < 4) {
        const int bx = 2 * column + (block & 1);
        const int by = 2 * row + (block >> 1);
        return {0, 8 * bx, 8 * by, bx, by};
    }
    return {block - 3, 8 * column, 8 * row, column, row};
}

}  // namespace

void FrameReconstructor::Configure(int widthMb, int heightMb) {
    widthMb_ = widthMb;
    heightMb_ = heightMb;
    anchors_[0].Resize(widthMb, heightMb, YuvPicture::Start::kBlackWhenUsed);
    anchors_[1].Resize(widthMb, heightMb, YuvPicture::Start::kBlackWhenUsed);
    bPicture_.Resize(widthMb, heightMb, YuvPicture::Start::kBlackWhenUsed);
    intra_.Reset(widthMb, heightMb);
    colocated_.assign(static_cast<std::size_t>(widthMb) * heightMb, Colocated{});
    // The references and times start afresh, so nothing decoded before a Configure call serves for
    // prediction after it.
    newest_ = 0;
    pastTime_ = futureTime_ = 0.0;
}

void FrameReconstructor::BeginPicture(const FrameSetup& setup) {
    setup_ = setup;
    intra_.NewPicture();
    if (setup.type != kPictureB) {
        // The new anchor takes the place of the older one, and the former newest becomes the older
        // reference. B pictures leave both anchors and their times alone, so several in a row use
        // the same pair.
        newest_ ^= 1;
        pastTime_ = futureTime_;
        futureTime_ = setup.time;
        // Direct mode of the following B pictures reads this picture's
        // vectors; an I picture (and every intra macroblock) has none.
        std::fill(colocated_.begin(), colocated_.end(), Colocated{});
    }
    // Each picture starts with a new content number. EndPicture may replace it with the
    // reference's number, so that equal numbers stand for equal samples.
    Current().SetContent(++contents_);
    // Starts true only for P pictures; one macroblock that does not copy its reference clears it
    // for the rest of the picture.
    allSkipped_ = setup.type == kPictureP;
}

void FrameReconstructor::EndPicture(bool complete) {
    // An incomplete picture keeps its own number, since macroblocks that never arrived were not
    // checked.
    if (complete && allSkipped_)
        Current().SetContent(OlderReference().Content());
}

bool FrameReconstructor::ReconstructMacroblock(const MacroblockRecord& mb,
                                               const ReaderWorkArea& work) {
    const bool inside = mb.column >= 0 && mb.row >= 0 && mb.column < widthMb_ && mb.row < heightMb_;
    // Updated before the early return, so a record outside the picture also rules out the
    // all-skipped case.
    allSkipped_ = allSkipped_ && inside && CopiesReference(mb, work);
    if (!inside)
        return false;
    YuvPicture& target = Current();
    PlaneRef dst[3];
    for (int p = 0; p < 3; ++p) {
        dst[p] = target.Plane(p);
        const int size = p == 0 ? 16 : 8;
        // Moves each plane reference to the macroblock's corner: column 3, row 1 starts at (48,
        // 16) in luminance and (24, 8) in chrominance. Later block offsets are relative to it.
        dst[p].data = dst[p].At(size * mb.column, size * mb.row);
    }
    if ((mb.flags & kMbIntra) != 0) {
        Intra(mb, work, dst);
        return true;
    }
    if (setup_.type == kPictureI) {
        // An I picture has only intra macroblocks; a damaged record is
        // treated as a copy of nothing: leave the samples as they were.
        return true;
    }
    if (setup_.type == kPictureP) {
        // Kept for DirectVectors. Intra macroblocks have returned by now, so their entries stay at
        // the zero vectors set in BeginPicture.
        Colocated& c = colocated_[static_cast<std::size_t>(mb.row) * widthMb_ + mb.column];
        for (int b = 0; b < 4; ++b) {
            c.x[b] = static_cast<int16_t>(std::clamp(mb.vectorX[b], -32768, 32767));
            c.y[b] = static_cast<int16_t>(std::clamp(mb.vectorY[b], -32768, 32767));
        }
    }
    // Prediction has to come first: it overwrites the target samples, and Residual adds to what it
    // finds there.
    Predict(mb, dst);
    Residual(mb, work, dst);
    return true;
}

void FrameReconstructor::Intra(const MacroblockRecord& mb, const ReaderWorkArea& work,
                               const PlaneRef dst[3]) {
    const int q = std::clamp<int>(mb.quantiser, 1, 31);
    for (int b = 0; b < 6; ++b) {
        const BlockPlace place = PlaceOf(b, mb.column, mb.row);
        const int scaler = b < 4 ? LumaDcScaler(q) : ChromaDcScaler(q);
        const PlaneRef& plane = dst[place.plane];
        uint8_t* out = b < 4 ? plane.data + (b >> 1) * 8 * plane.stride + (b & 1) * 8 : plane.data;
        // The reader's levels serve as they are unless AC prediction changes
        // them or the DC level is not in place.
        const int32_t* levels = work.coefficients[b].data();
        // `work` is read-only, so a block whose levels must change is changed in this copy.
        int32_t predicted[64];
        if (mb.acPredicted || levels[0] != mb.dc[b]) {
            std::copy(levels, levels + 64, predicted);
            predicted[0] = mb.dc[b];
            const auto direction = mb.predictFrom[b] == PredictFrom::kAbove
                                       ? IntraPredictor::Direction::Above
                                       : IntraPredictor::Direction::Left;
            intra_.ApplyAndStore(place.plane, place.bx, place.by, q, mb.acPredicted, direction,
                                 predicted);
            levels = predicted;
        } else {
            // Recorded even without AC prediction, because later blocks may predict from this one.
            intra_.Store(place.plane, place.bx, place.by, q, levels);
            // Limited to H263 because the mismatch control of the Mpeg method can change a
            // coefficient other than the DC, which would make the DC-only transform wrong.
            if (work.counts[b] <= 0 && setup_.method == QuantMethod::H263) {
                // Nothing but the DC: its coefficient alone, as the
                // dequantisation would give it.
                const int64_t dc = std::clamp<int64_t>(int64_t{mb.dc[b]} * scaler, -2048, 2047);
                InverseDctDcPut(static_cast<int16_t>(dc), out, plane.stride);
                continue;
            }
        }
        int16_t coefficients[64];
        Dequantise({levels, q, true, scaler, setup_.method, setup_.intraMatrix}, coefficients);
        // Tested after dequantisation, so blocks whose AC levels all came out as zero also take
        // the short transform.
        if (OnlyDc(coefficients)) {
            InverseDctDcPut(coefficients[0], out, plane.stride);
        } else {
            InverseDctPut(coefficients, out, plane.stride);
        }
    }
}

void FrameReconstructor::Residual(const MacroblockRecord& mb, const ReaderWorkArea& work,
                                  const PlaneRef dst[3]) {
    const int q = std::clamp<int>(mb.quantiser, 1, 31);
    for (int b = 0; b < 6; ++b) {
        // No listed levels means no residual, and the prediction stands as the final samples.
        if (work.counts[b] <= 0) {
            continue;
        }
        int16_t coefficients[64];
        bool dcOnly = false;
        // Caps the count at the 64 coefficients a block can have.
        const int count = std::min(work.counts[b], 64);
        if (count >= kDenseBlock) {
            // Many levels: the whole block at once from the levels the reader
            // placed, rather than one listed level at a time.
            if (!Dequantise({work.coefficients[b].data(), q, false, 8, setup_.method,
                             setup_.nonIntraMatrix},
                            coefficients)) {
                // All coefficients came out as zero, so there is nothing to add.
                continue;
            }
            dcOnly = OnlyDc(coefficients);
        } else if (!DequantiseInterList(work.runs[b].data(), work.levels[b].data(), count, q,
                                        setup_.method, setup_.nonIntraMatrix, coefficients,
                                        &dcOnly)) {
            continue;
        }
        const PlaneRef& plane = dst[b < 4 ? 0 : b - 3];
        uint8_t* out = b < 4 ? plane.data + (b >> 1) * 8 * plane.stride + (b & 1) * 8 : plane.data;
        if (dcOnly) {
            InverseDctDcAdd(coefficients[0], out, plane.stride);
        } else {
            InverseDctAdd(coefficients, out, plane.stride);
        }
    }
}

// Predicts one macroblock from `reference`, with four luminance vectors and one chrominance vector
// shared by both planes. With `average` set, the result goes to scratch_ and is then averaged into
// `dst`, which must already hold the other prediction.
void FrameReconstructor::PredictFrom(YuvPicture& reference, const PlaneRef dst[3], int column,
                                     int row, const int vx[4], const int vy[4], int cx, int cy,
                                     int rounding, bool average) {
    const PlaneRef y = reference.Y();
    // Four equal vectors are served by a single 16x16 prediction instead of four 8x8 ones.
    const bool one = vx[0] == vx[1] && vx[0] == vx[2] && vx[0] == vx[3] && vy[0] == vy[1] &&
                     vy[0] == vy[2] && vy[0] == vy[3];
    uint8_t* lumaOut = average ? scratch_[0] : dst[0].data;
    // The scratch planes are packed, with 16 bytes a line for luminance and 8 for chrominance.
    const std::ptrdiff_t lumaStride = average ? 16 : dst[0].stride;
    if (one) {
        PredictBlock(lumaOut, lumaStride, y, 16 * column, 16 * row, vx[0], vy[0], 16, 16, rounding);
    } else {
        for (int b = 0; b < 4; ++b) {
            PredictBlock(lumaOut + (b >> 1) * 8 * lumaStride + (b & 1) * 8, lumaStride, y,
                         16 * column + (b & 1) * 8, 16 * row + (b >> 1) * 8, vx[b], vy[b], 8, 8,
                         rounding);
        }
    }
    for (int p = 1; p < 3; ++p) {
        uint8_t* out = average ? scratch_[p] : dst[p].data;
        const std::ptrdiff_t stride = average ? 8 : dst[p].stride;
        PredictBlock(out, stride, reference.Plane(p), 8 * column, 8 * row, cx, cy, 8, 8, rounding);
    }
    if (average) {
        AverageBlock(dst[0].data, dst[0].stride, scratch_[0], 16, 16, 16);
        AverageBlock(dst[1].data, dst[1].stride, scratch_[1], 8, 8, 8);
        AverageBlock(dst[2].data, dst[2].stride, scratch_[2], 8, 8, 8);
    }
}

void FrameReconstructor::DirectVectors(const MacroblockRecord& mb, int fx[4], int fy[4], int bx[4],
                                       int by[4]) const {
    const Colocated& c = colocated_[static_cast<std::size_t>(mb.row) * widthMb_ + mb.column];
    // trd is the distance between the two anchors and trb that from the past anchor to this
    // picture. Anchors at 0 and 3 with a B picture at 1 give trd 3 and trb 1.
    const int64_t trd = std::llround(futureTime_ - pastTime_);
    const int64_t trb = std::llround(setup_.time - pastTime_);
    const int dx = mb.vectorX[0];
    const int dy = mb.vectorY[0];
    for (int b = 0; b < 4; ++b) {
        // Also keeps a zero trd from reaching the divisions below, as happens when both anchors
        // have the same time.
        if (trd <= 0 || trb < 0 || trb > trd) {
            // Times out of order: no usable scaling, predict from the delta.
            fx[b] = dx;
            fy[b] = dy;
            bx[b] = by[b] = 0;
            continue;
        }
        const int64_t mx = c.x[b];
        const int64_t my = c.y[b];
        // With trb 1, trd 3, a stored vector of 6 and a delta of 1, forward is 2 + 1 = 3 and
        // backward 3 - 6 = -3.
        fx[b] = static_cast<int>(trb * mx / trd + dx);
        fy[b] = static_cast<int>(trb * my / trd + dy);
        // The two forms differ because division truncates towards zero. For a stored vector of 5,
        // trb 1 and trd 3, a zero delta gives -10 / 3 = -3, whereas forward minus stored would
        // give 1 - 5 = -4.
        bx[b] = static_cast<int>(dx == 0 ? (trb - trd) * mx / trd : fx[b] - mx);
        by[b] = static_cast<int>(dy == 0 ? (trb - trd) * my / trd : fy[b] - my);
    }
}

void FrameReconstructor::Predict(const MacroblockRecord& mb, const PlaneRef dst[3]) {
    int vx[4];
    int vy[4];
    if (setup_.type == kPictureP) {
        // Without the four-vector flag, entry 0 serves all four blocks. A skipped macroblock
        // ignores its vectors and copies from the same position.
        const bool four = (mb.flags & kMbFourVectors) != 0 && !mb.notCoded;
        for (int b = 0; b < 4; ++b) {
            vx[b] = mb.notCoded ? 0 : mb.vectorX[four ? b : 0];
            vy[b] = mb.notCoded ? 0 : mb.vectorY[four ? b : 0];
        }
        const int cx = mb.notCoded ? 0 : mb.vectorX[4];
        const int cy = mb.notCoded ? 0 : mb.vectorY[4];
        // BeginPicture has already made the picture being written the newest anchor, so a P
        // picture's source is the older one.
        PredictFrom(OlderReference(), dst, mb.column, mb.row, vx, vy, cx, cy, setup_.rounding,
                    false);
        return;
    }
    // B picture: past reference forward, newest reference backward, no
    // rounding control.
    YuvPicture& past = OlderReference();
    YuvPicture& future = NewestReference();
    if ((mb.flags & kMbDirect) != 0 && !mb.notCoded) {
        int fx[4], fy[4], bx[4], by[4];
        DirectVectors(mb, fx, fy, bx, by);
        // The chrominance vector is derived from the sum of the four scaled luminance vectors,
        // separately for each direction.
        const int fcx = ChromaVectorFromSum(fx[0] + fx[1] + fx[2] + fx[3]);
        const int fcy = ChromaVectorFromSum(fy[0] + fy[1] + fy[2] + fy[3]);
        const int bcx = ChromaVectorFromSum(bx[0] + bx[1] + bx[2] + bx[3]);
        const int bcy = ChromaVectorFromSum(by[0] + by[1] + by[2] + by[3]);
        PredictFrom(past, dst, mb.column, mb.row, fx, fy, fcx, fcy, 0, false);
        // Averages with the forward prediction the call above has just put in `dst`, so the two
        // calls cannot change places.
        PredictFrom(future, dst, mb.column, mb.row, bx, by, bcx, bcy, 0, true);
        return;
    }
    const bool forward = (mb.flags & kMbForward) != 0;
    const bool backward = (mb.flags & kMbBackward) != 0;
    // Outside direct mode a B macroblock has one vector per direction, used for all four blocks.
    for (int b = 0; b < 4; ++b) {
        vx[b] = mb.notCoded ? 0 : mb.vectorX[0];
        vy[b] = mb.notCoded ? 0 : mb.vectorY[0];
    }
    const int cx = mb.notCoded ? 0 : mb.vectorX[4];
    const int cy = mb.notCoded ? 0 : mb.vectorY[4];
    if (forward && backward) {
        PredictFrom(past, dst, mb.column, mb.row, vx, vy, cx, cy, 0, false);
        int bvx[4];
        int bvy[4];
        for (int b = 0; b < 4; ++b) {
            // With both directions in use, the backward vectors have their own arrays: entry 0 for
            // luminance and entry 1 for chrominance.
            bvx[b] = mb.backwardX[0];
            bvy[b] = mb.backwardY[0];
        }
        PredictFrom(future, dst, mb.column, mb.row, bvx, bvy, mb.backwardX[1], mb.backwardY[1], 0,
                    true);
    } else if (backward) {
        // With backward prediction alone, the vector is read from vectorX and vectorY, not from
        // the backward arrays.
        PredictFrom(future, dst, mb.column, mb.row, vx, vy, cx, cy, 0, false);
    } else {
        // Also taken when neither direction flag is set; a skipped macroblock then copies the past
        // reference with zero vectors.
        PredictFrom(past, dst, mb.column, mb.row, vx, vy, cx, cy, 0, false);
    }
}

}  // namespace pv::codec
