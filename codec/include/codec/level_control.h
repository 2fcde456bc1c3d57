// Which pictures are decoded and which re-emitted. The decode level L takes
// I pictures from 1, P from 2 and B from 3. In ring mode L drops by one for
// each queue threshold the number of queued pictures exceeds, and once lowered
// it rises again only at an I picture, so a decoder that falls behind skips B,
// then P, then I pictures.
#pragma once

#include <array>
#include <cstdint>

#include "codec/write_flags.h"

namespace pv::codec {

// Special level values (of Configure and SetDecodeLevels): otherwise a level L
// decodes (or re-emits) I pictures from 1, P pictures from 2 and B pictures from 3.
inline constexpr int8_t kKeepLevel = -1;     // keeps the current level
inline constexpr int8_t kEveryPicture = -2;  // level 3

class LevelControl {
public:
    // For each level -1 (kKeepLevel) keeps the current value, -2
    // (kEveryPicture) sets 3, any other value is stored.
    void SetLevels(int8_t level, int8_t writeLevel);
    // The caller's five queue thresholds, each plus 2 (stopping at the
    // largest int): the first is the number of queued pictures ring mode
    // waits for, the other four lower the level.
    void SetQueueThresholds(const int32_t thresholds[5]);

    // Pictures ring mode waits for before it decodes one.
    int PicturesToWaitFor() const { return thresholds_[0]; }
    // After a ring-mode picture one queued picture more than the one decoded
    // suffices.
    void RingPictureTaken() { thresholds_[0] = 2; }

    // Whether a picture of `type` is decoded; `queued` is the number of
    // queued pictures in ring mode, negative for a whole picture.
    bool Decodes(uint8_t type, int queued);
    // Whether a picture of `type` is re-emitted, given that the caller asks
    // for re-emitted output and the option bits that switch it off per type.
    bool Reemits(uint8_t type, WriteFlags writeFlags) const;
    int8_t WriteLevel() const { return writeLevel_; }

private:
    std::array<int32_t, 5> thresholds_{2, 10002, 20002, 30002, 40002};
    int8_t level_ = 3;
    int8_t ringLevel_ = 0;
    int8_t writeLevel_ = 0;
};

}  // namespace pv::codec
