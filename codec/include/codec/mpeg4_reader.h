// Reader of MPEG-4 visual elementary streams (ISO/IEC 14496-2, the simple
// profile subset cameras send): sequence (visual object sequence, visual
// object, video object layer), group-of-VOP and VOP headers, and the
// macroblock layer with its variable-length codes, motion vectors, intra DC
// prediction and run/level coefficient lists.
//
// Every header operation expects its start code at the current position; the
// reader never searches for one (see sequence_search.h).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "codec/mpeg4_vlc_tables.h"
#include "codec/stream_reader.h"

namespace pv::codec {

// Stream details the pixel stage needs besides SequenceParams and PictureInfo.
struct Mpeg4StreamDetails {
    int verid = 1;
    int widthPixels = 0;  // coded size; widthMb x 16 may be larger
    int heightPixels = 0;
    bool quarterSample = false;
    bool mpegQuantiser = false;    // quant_type: weighting matrices in force
    bool resyncMarkers = false;    // resync markers enabled (not read)
    bool dataPartitioned = false;  // not read
    int roundingType = 0;          // vop_rounding_type of the current P picture
    int intraDcThreshold = 0;      // intra_dc_vlc_thr of the current picture
};

class Mpeg4VisualReader final : public StreamReader {
public:
    Mpeg4VisualReader(SequenceParams* params, PictureInfo* picture, ReaderWorkArea* workArea);

    Result ReadSequenceHeader(int64_t* position) override;
    Result ReadGroupHeader(int64_t* position, std::span<char> text) override;
    Result ReadPictureHeader(int64_t* position) override;
    Result AlignToByte(int64_t* position) override;
    int64_t ReadMacroblock(const MacroblockRecord* aboveLeft, const MacroblockRecord* above,
                           const MacroblockRecord* aboveRight, const MacroblockRecord* left,
                           MacroblockRecord* mb) override;

    PictureCoding Coding() const override {
        return {static_cast<double>(pictureTime_), details_.roundingType, details_.mpegQuantiser,
                static_cast<double>(timeResolution_)};
    }

    const Mpeg4StreamDetails& details() const { return details_; }
    int timeResolution() const { return timeResolution_; }
    int timeIncrementBits() const { return timeIncrementBits_; }
    int forwardFcode() const { return forwardFcode_; }
    int backwardFcode() const { return backwardFcode_; }
    int quantiser() const { return quantiser_; }
    // Display time of the last picture header read, in units of the time
    // resolution (whole seconds x resolution + vop_time_increment).
    int64_t pictureTime() const { return pictureTime_; }

private:
    // Puts the position back to `entry` (a header that could not be read
    // leaves no trace), reports it and returns `result`.
    Result Undo(BitReader::State entry, int64_t* position, Result result);
    // Reads 32 bits: kDone when they are start code `code`, kNeedMoreData
    // when the data ends first, else kStartCodeNotFound.
    Result ReadStartCode(uint32_t code);
    // Macroblock layer pieces; each returns false on an invalid code.
    bool ReadIntraOrInterHeader(MacroblockRecord* mb, bool intraPicture, bool readNotCoded);
    bool ReadStandardBHeader(MacroblockRecord* mb);
    bool ReadPrivateBHeader(MacroblockRecord* mb);
    bool ReadPVectors(const MacroblockRecord* above, const MacroblockRecord* aboveRight,
                      const MacroblockRecord* left, MacroblockRecord* mb);
    bool ReadBlocks(const MacroblockRecord* aboveLeft, const MacroblockRecord* above,
                    const MacroblockRecord* left, MacroblockRecord* mb, int runningQuantiser);
    bool ReadCoefficients(bool intra, int block, int start, const std::array<uint8_t, 64>& scan,
                          int* dcFromAc);
    // ReadCoefficients with the test for a DC travelling with the AC codes
    // compiled in only where it can be one.
    template <bool kDcFromAc>
    bool ReadCoefficientList(bool intra, int block, int start, const std::array<uint8_t, 64>& scan,
                             int* dcFromAc);
    bool ReadMotionComponent(int fcode, int predictor, int* value);
    // One variable-length code: its symbol, or -1 (nothing consumed) when
    // no code matches. Inline: it runs several times per macroblock.
    int DecodeVlc(const mpeg4::VlcLookup& lookup) {
        const auto& e = lookup[bits_.Peek(mpeg4::kLookupBits)];
        if (e.symbol < 0) {
            return -1;
        }
        bits_.Skip(e.length);
        return e.symbol;
    }
    // Puts a level at a raster position of a block in the work area and
    // remembers the position for clearing before the next macroblock.
    void Place(int block, int position, int level) {
        const auto k = static_cast<size_t>(block);
        workArea_->coefficients[k][static_cast<size_t>(position)] = level;
        if (placedCounts_[k] < placed_[k].size()) {
            placed_[k][placedCounts_[k]++] = static_cast<uint8_t>(position);
        }
    }
    void SetNotCoded(MacroblockRecord* mb, uint8_t flags);
    void SetInterDc(MacroblockRecord* mb);
    void SetSingleVector(MacroblockRecord* mb, int x, int y);
    void ChangeQuantiser(int delta);
    uint8_t& Colocated(const MacroblockRecord* mb);
    void ResizeColocated(int widthMb, int heightMb, uint8_t fill);
    int ReadVideoPacketHeader(bool consume);
    // The neighbour when it lies in the current video packet, else null.
    const MacroblockRecord* InPacket(const MacroblockRecord* neighbour) const {
        if (neighbour == nullptr || packetStart_ <= 0) {
            return neighbour;  // the picture's first packet holds every neighbour
        }
        const int index = neighbour->row * params_->widthMb + neighbour->column;
        return index >= packetStart_ ? neighbour : nullptr;
    }
    void SkipStuffingAndUserData();

    int forwardFcode_ = 1;
    int backwardFcode_ = 1;
    int timeResolution_ = 30000;
    int timeIncrementBits_ = 15;
    int previousSeconds_ = 0;
    int referenceSeconds_ = 0;
    int64_t pictureTime_ = 0;
    int quantiser_ = 1;
    std::array<int32_t, 2> forwardVectors_{};
    std::array<int32_t, 2> backwardVectors_{};
    // Per macroblock of the last P picture: its flags, 0 when not coded.
    std::vector<uint8_t> colocated_;
    int colocatedWidth_ = 0;
    int colocatedHeight_ = 0;
    uint8_t colocatedOutside_ = 1;
    // First macroblock (raster index) of the current video packet; neighbours
    // before it are not used for prediction.
    int packetStart_ = 0;
    // Raster positions of the levels the last macroblock placed in the work
    // area; every block places at most 64 (each position once).
    std::array<std::array<uint8_t, 64>, 6> placed_{};
    std::array<uint8_t, 6> placedCounts_{};
    Mpeg4StreamDetails details_;
};

}  // namespace pv::codec
