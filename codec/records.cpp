/*
 * Supplies starting sequence parameters, tells whether a parsed header has filled in the required
 * fields, and names result codes for printing.
 */
#include "codec/records.h"

#include <ostream>

namespace pv::codec {

SequenceParams DefaultSequenceParams(uint8_t format, uint8_t compactMacroblocks) {
    SequenceParams params;
    params.interlaced = 0;
    params.format = format;
    params.compactMacroblocks = compactMacroblocks;
    params.matricesPresent = 0;
    params.intraMatrix.fill(16);
    params.nonIntraMatrix.fill(16);
    return params;
}

// Each field is compared with its not-given mark, so a field that holds 0 counts as given. A
// single missing field fails the whole set, and FindSequenceHeader then moves on to the next
// offset.
bool IsComplete(const SequenceParams& p) {
    return p.interlaced != kByteNotGiven && p.format != kByteNotGiven &&
           p.pictureTypes != kByteNotGiven && p.codingFormat != kByteNotGiven &&
           p.containerFormat != kByteNotGiven && p.modeDetail != kByteNotGiven &&
           p.carriedFlag != kByteNotGiven && p.matricesPresent != kByteNotGiven &&
           p.widthMb != kIntNotGiven && p.heightMb != kIntNotGiven && p.rate != kRateNotGiven;
}

std::ostream& operator<<(std::ostream& out, Result result) {
    switch (result) {
        case kDone:
            return out << "done";
        case kNothingDelivered:
            return out << "nothing delivered";
        case kNeedMoreData:
            return out << "need more data";
        case kNotSynchronised:
            return out << "not synchronised";
        case kStartCodeNotFound:
            return out << "start code not found";
    }
    // Other values print as a number; without the cast this operator would call itself without
    // end.
    return out << "result " << static_cast<int>(result);
}

}  // namespace pv::codec
