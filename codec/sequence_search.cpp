/*
 * Tries the header parser at successive byte offsets of a bounded window until one gives complete
 * parameters.
 */
#include "codec/sequence_search.h"

#include <algorithm>

namespace pv::codec {

SequenceSearchResult FindSequenceHeader(StreamReader& reader, std::span<const uint8_t> data) {
    SequenceSearchResult result;
    const size_t window = std::min(kSequenceSearchWindow, data.size());
    for (size_t k = 0; k < window; ++k) {
        reader.SetInput(data.subspan(k, window - k));
        int64_t position = 0;
        const Result status = reader.ReadSequenceHeader(&position);
        if (status == kDone && IsComplete(*reader.params())) {
            result.status = kDone;
            result.headerStart = k;
            result.headerBytes = static_cast<size_t>(position / 8);
            result.searched = k;
            return result;
        }
        // The data ends inside a possible header at k. Reporting k as searched lets the caller
        // drop the bytes before it and keep the rest for another try.
        if (status == kNeedMoreData) {
            result.searched = k;
            return result;
        }
    }
    result.searched = window;
    return result;
}

}  // namespace pv::codec
