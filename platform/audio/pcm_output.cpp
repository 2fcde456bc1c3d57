/*
 * Accepts a format only within fixed limits, so an accepted one has frames of at least one byte.
 */
#include "pv/audio/pcm_output.h"

namespace pv::audio {

bool Playable(const PcmFormat& format) {
    const bool bits = format.bitsPerSample == 8 || format.bitsPerSample == 16 ||
                      format.bitsPerSample == 24 || format.bitsPerSample == 32;
    return bits && format.channels >= 1 && format.channels <= 8 && format.rate >= 1 &&
           format.rate <= 384000;
}

}  // namespace pv::audio
