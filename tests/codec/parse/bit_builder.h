// Test helper: builds small MPEG-4 visual streams bit by bit.
#pragma once

#include <cstdint>
#include <vector>

namespace pv::codec::test {

// Bits fill each byte from its high end, and bytes_ holds exactly the bytes that bits_ has
// reached, the last one padded with zeros. The appending methods return the builder, so a header
// reads as one chain of fields in stream order.
class BitBuilder {
public:
    // Width comes first, then value. The low n bits of v go out highest first and higher bits are
    // dropped; n may be 0 (nothing written) up to 32, the width of v.
    BitBuilder& Put(int n, uint32_t v) {
        for (int i = n - 1; i >= 0; --i) {
            PutBit((v >> i) & 1);
        }
        return *this;
    }
    BitBuilder& PutBit(uint32_t b) {
        // A new byte starts as 0 before its first bit is stored, so back() is valid below and only
        // 1 bits need an OR.
        if (bits_ % 8 == 0) {
            bytes_.push_back(0);
        }
        if (b != 0) {
            bytes_.back() |= static_cast<uint8_t>(0x80 >> (bits_ % 8));
        }
        ++bits_;
        return *this;
    }
    // Stuffing as the standard's next_start_code(): a 0, then 1s to the byte
    // boundary (a whole 0x7F byte when already aligned).
    BitBuilder& Stuff() {
        PutBit(0);
        while (bits_ % 8 != 0) {
            PutBit(1);
        }
        return *this;
    }
    // Zero bits to the byte boundary (ffmpeg-style alignment).
    BitBuilder& Align() {
        while (bits_ % 8 != 0) {
            PutBit(0);
        }
        return *this;
    }
    // Start codes begin on a byte boundary, hence the alignment first; 0x1B6 becomes the bytes 00
    // 00 01 B6.
    BitBuilder& StartCode(uint32_t code) { return Align().Put(32, code); }
    // Appends at the current bit position without aligning, so after a partial byte the values are
    // stored shifted.
    BitBuilder& Bytes(const std::vector<uint8_t>& b) {
        for (uint8_t x : b) {
            Put(8, x);
        }
        return *this;
    }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    size_t bitCount() const { return bits_; }

private:
    std::vector<uint8_t> bytes_;
    size_t bits_ = 0;
};

// Fields of a video object layer header.
struct VolFields {
    bool visualObjectSequence = false;  // VOS and VO headers in front
    bool layerIdentifier = true;
    int verid = 1;
    int aspect = 1;
    bool extendedAspect = false;
    bool controlParameters = true;
    bool vbv = false;
    int resolution = 25;
    bool fixedRate = false;
    int fixedIncrement = 1;
    int width = 176;
    int height = 144;
    bool interlaced = false;
    bool mpegQuant = false;
    bool loadIntra = false;
    uint8_t intraValue = 20;  // every entry of a loaded intra matrix
    bool resyncDisabled = true;
};

// Width of a time increment: the fewest bits, at least 1, that can hold 0 to resolution - 1.
// Resolution 25 gives 5 (32 >= 25), 33 gives 6, and 1 still gives 1.
inline int TimeBits(int resolution) {
    int bits = 1;
    while ((1 << bits) < resolution) {
        ++bits;
    }
    return bits;
}

// Writes the fields in the order a parser reads them. Some fields exist, or change width, only
// because of earlier ones, so a flag and what depends on it have to change together.
inline void PutVol(BitBuilder& b, const VolFields& f) {
    if (f.visualObjectSequence) {
        b.StartCode(0x1B0).Put(8, 1);
        b.StartCode(0x1B5).Put(1, 1).Put(4, 2).Put(3, 1).Put(4, 1).Put(1, 0).Stuff();
    }
    b.StartCode(0x100).StartCode(0x120);
    b.Put(1, 0).Put(8, 1);
    b.Put(1, f.layerIdentifier ? 1 : 0);
    if (f.layerIdentifier) {
        b.Put(4, f.verid).Put(3, 1);
    }
    b.Put(4, f.extendedAspect ? 15 : f.aspect);
    if (f.extendedAspect) {
        b.Put(8, 12).Put(8, 11);
    }
    b.Put(1, f.controlParameters ? 1 : 0);
    if (f.controlParameters) {
        b.Put(2, 1).Put(1, 1).Put(1, f.vbv ? 1 : 0);
        if (f.vbv) {
            // The single 1s are marker bits, which break up long runs of zeros so that field
            // values cannot imitate a start code.
            b.Put(15, 1).Put(1, 1).Put(15, 2).Put(1, 1).Put(15, 3).Put(1, 1).Put(3, 0);
            b.Put(11, 4).Put(1, 1).Put(15, 5).Put(1, 1);
        }
    }
    b.Put(2, 0).Put(1, 1).Put(16, f.resolution).Put(1, 1);
    b.Put(1, f.fixedRate ? 1 : 0);
    if (f.fixedRate) {
        b.Put(TimeBits(f.resolution), f.fixedIncrement);
    }
    b.Put(1, 1).Put(13, f.width).Put(1, 1).Put(13, f.height).Put(1, 1);
    b.Put(1, f.interlaced ? 1 : 0).Put(1, 1);
    // A layer identifier with a verid other than 1 widens this field to two bits and adds the
    // three one-bit fields written under the same condition below.
    b.Put(f.layerIdentifier && f.verid != 1 ? 2 : 1, 0);  // sprite_enable
    b.Put(1, 0);                                          // not_8_bit
    b.Put(1, f.mpegQuant ? 1 : 0);
    if (f.mpegQuant) {
        b.Put(1, f.loadIntra ? 1 : 0);
        if (f.loadIntra) {
            for (int i = 0; i < 64; ++i) {
                b.Put(8, f.intraValue);
            }
        }
        b.Put(1, 0);
    }
    if (f.layerIdentifier && f.verid != 1) {
        b.Put(1, 0);  // quarter_sample
    }
    b.Put(1, 1).Put(1, f.resyncDisabled ? 1 : 0).Put(1, 0);
    if (f.layerIdentifier && f.verid != 1) {
        b.Put(1, 0).Put(1, 0);
    }
    b.Put(1, 0).Stuff();
}

// A VOP header: type 0 I, 1 P, 2 B.
struct VopFields {
    int type = 0;
    int moduloSeconds = 0;
    int increment = 0;
    bool coded = true;
    int quantiser = 5;
    int fcode = 1;
    int bcode = 1;
};

// The resolution has to be the one given to PutVol, since it sets the width of the increment. A
// coded header ends without stuffing, so macroblock data can follow at the next bit.
inline void PutVop(BitBuilder& b, const VopFields& f, int resolution) {
    b.StartCode(0x1B6).Put(2, f.type);
    // Whole seconds are counted in unary and closed by a 0: two seconds and increment 3 at
    // resolution 25 give 110, a marker, 00011 and a marker.
    for (int i = 0; i < f.moduloSeconds; ++i) {
        b.Put(1, 1);
    }
    b.Put(1, 0).Put(1, 1).Put(TimeBits(resolution), f.increment).Put(1, 1);
    b.Put(1, f.coded ? 1 : 0);
    if (!f.coded) {
        b.Stuff();
        return;
    }
    if (f.type == 1) {
        b.Put(1, 0);
    }
    b.Put(3, 0).Put(5, f.quantiser);
    if (f.type != 0) {
        b.Put(3, f.fcode);
    }
    if (f.type == 2) {
        b.Put(3, f.bcode);
    }
}

}  // namespace pv::codec::test
