/*
 * Turns a VOP header into a display time by scanning for start codes and then reading the header
 * bit by bit. The object remembers the seconds of the last two reference VOPs, so pictures must be
 * passed in decoding order, each once.
 */
#include "video_decoder_timing.h"

#include "codec/bit_reader.h"

namespace pv::codec {

std::optional<int64_t> VopClock::TimeOf(std::span<const uint8_t> picture, int timeIncrementBits,
                                        int timeResolution) {
    if (timeIncrementBits < 1 || timeIncrementBits > 16 || timeResolution < 1) {
        return std::nullopt;
    }
    std::size_t start = picture.size();
    std::optional<int64_t> groupSeconds;
    for (std::size_t i = 0; i + 3 < picture.size(); ++i) {
        if (picture[i] != 0 || picture[i + 1] != 0 || picture[i + 2] != 1) {
            continue;
        }
        if (picture[i + 3] == 0xB3) {
            // Group of VOPs: its time code restarts the count of seconds.
            BitReader group(picture.subspan(i + 4));
            const int64_t hours = group.Read(5);
            const int64_t minutes = group.Read(6);
            group.Skip(1);
            const int64_t seconds = group.Read(6);
            if (!group.Overrun()) {
                groupSeconds = (hours * 60 + minutes) * 60 + seconds;
            }
        } else if (picture[i + 3] == 0xB6) {
            start = i + 4;
            break;
        }
    }
    if (start >= picture.size()) {
        return std::nullopt;
    }
    BitReader bits(picture.subspan(start));
    const uint32_t type = bits.Read(2);
    // Applied before the base is chosen, so that the VOP behind the group header already counts
    // from the new time code.
    if (groupSeconds) {
        referenceSeconds_ = *groupSeconds;
    }
    // Type 2 is a B VOP, shown before the latest reference, so it counts from the one before. With
    // 3 reference seconds, two 1 bits, resolution 25 and increment 5, a P VOP gets (3 + 2) * 25 +
    // 5 = 130.
    int64_t seconds = type == 2 ? previousSeconds_ : referenceSeconds_;
    // modulo_time_base: one 1 bit per whole second; bounded by the data.
    for (int i = 0; i < 4096 && bits.ReadBit(); ++i) {
        ++seconds;
    }
    bits.Skip(1);
    const int64_t increment = bits.Read(timeIncrementBits);
    // A truncated header must not move the reference seconds below.
    if (bits.Overrun()) {
        return std::nullopt;
    }
    if (type != 2) {
        previousSeconds_ = referenceSeconds_;
        referenceSeconds_ = seconds;
    }
    return seconds * timeResolution + increment;
}

}  // namespace pv::codec
