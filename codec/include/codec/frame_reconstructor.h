// Pixel reconstruction of macroblocks: prediction, dequantisation and inverse
// transform into the reference pictures.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "codec/dequant.h"
#include "codec/intra_predictor.h"
#include "codec/records.h"
#include "codec/yuv_picture.h"

namespace pv::codec {

// How one picture is reconstructed.
struct FrameSetup {
    uint8_t type = kPictureI;  // I, P or B
    int rounding = 0;          // vop_rounding_type (P pictures)
    double time = 0.0;         // display time (any unit; direct mode scales by it)
    QuantMethod method = QuantMethod::H263;
    const uint8_t* intraMatrix = nullptr;     // row-major, Mpeg method
    const uint8_t* nonIntraMatrix = nullptr;  // row-major, Mpeg method
};

// Pixel reconstruction of the pictures of one stream: the two reference
// pictures (exchanged at every I or P picture), the B picture, the intra
// prediction memory and the co-located vectors that B pictures' direct mode
// reads from the newest reference.
class FrameReconstructor {
public:
    void Configure(int widthMb, int heightMb);
    bool Configured() const { return widthMb_ > 0; }
    int WidthMb() const { return widthMb_; }
    int HeightMb() const { return heightMb_; }

    void BeginPicture(const FrameSetup& setup);
    // A video packet starts at this macroblock (raster index): intra blocks
    // before it are no prediction source.
    void SetPacketStart(int macroblock) { intra_.SetPacketStart(macroblock); }
    // Ends the picture begun last; `complete` when every macroblock was
    // reconstructed. A P picture whose macroblocks all copied their
    // reference (skipped, or zero vectors and no coefficients) holds its
    // reference's samples and takes over its content name; any other picture
    // has a content of its own.
    void EndPicture(bool complete);
    // Reconstructs one macroblock from the reader's record and work area.
    // Returns false (nothing written) when the record's position lies outside
    // the picture.
    bool ReconstructMacroblock(const MacroblockRecord& mb, const ReaderWorkArea& work);

    // The picture being (or last) reconstructed.
    YuvPicture& Current() {
        return setup_.type == kPictureB ? Used(bPicture_) : Used(anchors_[newest_]);
    }
    // The older reference picture: after an I or P picture the reference that
    // preceded it.
    YuvPicture& OlderReference() { return Used(anchors_[newest_ ^ 1]); }
    YuvPicture& NewestReference() { return Used(anchors_[newest_]); }

private:
    struct Colocated {
        std::array<int16_t, 4> x{};
        std::array<int16_t, 4> y{};
    };

    void Intra(const MacroblockRecord& mb, const ReaderWorkArea& work, const PlaneRef dst[3]);
    void Predict(const MacroblockRecord& mb, const PlaneRef dst[3]);
    void PredictFrom(YuvPicture& reference, const PlaneRef dst[3], int column, int row,
                     const int vx[4], const int vy[4], int cx, int cy, int rounding, bool average);
    void Residual(const MacroblockRecord& mb, const ReaderWorkArea& work, const PlaneRef dst[3]);
    void DirectVectors(const MacroblockRecord& mb, int fx[4], int fy[4], int bx[4],
                       int by[4]) const;

    // Pictures start black, but are filled only when first used (a stream
    // without B pictures never touches the B picture's memory).
    YuvPicture& Used(YuvPicture& picture) {
        if (picture.BlackPending())
            picture.FillBlack();
        return picture;
    }

    int widthMb_ = 0;
    int heightMb_ = 0;
    int newest_ = 0;
    FrameSetup setup_;
    std::array<YuvPicture, 2> anchors_;
    YuvPicture bPicture_;
    IntraPredictor intra_;
    // Vectors of the newest reference's macroblocks (zero for I pictures and
    // intra macroblocks), for direct mode.
    std::vector<Colocated> colocated_;
    double pastTime_ = 0.0;
    double futureTime_ = 0.0;
    // Content names handed out so far, and whether every macroblock of the
    // current picture so far copied its reference in a P picture.
    uint64_t contents_ = 0;
    bool allSkipped_ = false;
    // Prediction scratch (16 x 16 luma, 8 x 8 chroma each).
    alignas(16) uint8_t scratch_[3][256] = {};
};

}  // namespace pv::codec
