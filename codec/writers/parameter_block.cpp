/*
 * Writes sequence parameters as one block of whole bytes. Flag bits in the second byte announce
 * which optional parts follow the fixed fields. The later conditions repeat those tests, so a flag
 * and its part must change together.
 */
#include "codec/writers/parameter_block.h"

#include <algorithm>
#include <cmath>

#include "codec/block_tables.h"

namespace pv::codec {

void PutZigzagMatrix(StreamWriter& out, const std::array<uint8_t, 64>& matrix) {
    // A zero entry goes out as 1.
    for (uint8_t position : kZigzagScan) {
        out.PutBits(8, std::max<uint8_t>(matrix[position], 1));
    }
}

void PutParameterBlock(StreamWriter& out, const SequenceParams& p, const ParameterBlockForm& form) {
    const bool matrices = p.matricesPresent != 0;
    out.PutBits(8, 0xF0);
    out.PutBits(8, 0xC0u | (form.mode ? 0x20u : 0) | (form.codingFormat ? 0x10u : 0) |
                       (form.containerFormat ? 0x08u : 0) | (p.carriedFlag != 0 ? 0x04u : 0) |
                       (matrices ? 0x02u : 0));
    out.PutBits(8, 0x80);
    const double rate = p.rate > 0 ? p.rate : 1.0;
    // A rate of 25 gives 1200; a rate of zero or below counts as 1 and gives 30000. The cap keeps
    // bit 15 clear for the OR below.
    const auto duration =
        static_cast<uint32_t>(std::clamp(std::trunc(30000.0 / rate), 0.0, 32767.0));
    out.PutBits(16, form.durationFlag | duration);
    out.PutBits(8, static_cast<uint32_t>(p.widthMb));
    out.PutBits(8, static_cast<uint32_t>(p.heightMb));
    if (form.mode) {
        out.PutBits(8, 0x80u + (p.pictureTypes & 7u) * 16 + (p.modeDetail & 15u));
    }
    if (form.codingFormat) {
        out.PutBits(8, 0x80u + (p.codingFormat & 0x7Fu));
    }
    if (form.containerFormat) {
        out.PutBits(8, 0x80u + (p.containerFormat & 0x7Fu));
    }
    if (matrices) {
        PutZigzagMatrix(out, p.intraMatrix);
        PutZigzagMatrix(out, p.nonIntraMatrix);
    }
}

}  // namespace pv::codec
