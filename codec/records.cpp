#include "codec/records.h"

namespace pv::codec {

SequenceParams DefaultSequenceParams(uint8_t format, uint8_t option) {
    SequenceParams params;
    params.interlaced = 0;
    params.format = format;
    params.option27 = option;
    params.matricesPresent = 0;
    params.intraMatrix.fill(16);
    params.nonIntraMatrix.fill(16);
    return params;
}

bool IsComplete(const SequenceParams& p) {
    return p.interlaced != kByteNotGiven && p.format != kByteNotGiven &&
           p.pictureTypes != kByteNotGiven && p.param24 != kByteNotGiven &&
           p.param25 != kByteNotGiven && p.param26 != kByteNotGiven && p.param28 != kByteNotGiven &&
           p.matricesPresent != kByteNotGiven && p.widthMb != kIntNotGiven &&
           p.heightMb != kIntNotGiven && p.rate != kRateNotGiven;
}

}  // namespace pv::codec
