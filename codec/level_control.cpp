/*
 * Decides by picture type which pictures are decoded and which are written again. A picture passes
 * when the level is above its type, and a filling queue lowers the decoding level step by step.
 */
#include "codec/level_control.h"

#include <algorithm>
#include <limits>

#include "codec/records.h"

namespace pv::codec {

namespace {

void SetLevel(int8_t value, int8_t* level) {
    if (value == kEveryPicture) {
        *level = 3;
    } else if (value != kKeepLevel) {
        *level = value;
    }
}

}  // namespace

void LevelControl::SetLevels(int8_t level, int8_t writeLevel) {
    SetLevel(level, &level_);
    SetLevel(writeLevel, &writeLevel_);
}

void LevelControl::SetQueueThresholds(const int32_t thresholds[5]) {
    for (std::size_t i = 0; i < thresholds_.size(); ++i)
        thresholds_[i] = thresholds[i] > std::numeric_limits<int32_t>::max() - 2
                             ? std::numeric_limits<int32_t>::max()
                             : thresholds[i] + 2;
}

// A negative `queued` skips the queue rules and leaves ringLevel_ as it was.
bool LevelControl::Decodes(uint8_t type, int queued) {
    int level = std::min<int>(level_, 3);
    if (queued >= 0) {
        for (std::size_t i = 1; i < thresholds_.size(); ++i) {
            // Each threshold exceeded costs one level: from level 3, two exceeded leave 1.
            if (queued > thresholds_[i])
                --level;
        }
        if (type != kPictureI && level >= ringLevel_)
            level = ringLevel_;
        level = std::max(level, 0);
        ringLevel_ = static_cast<int8_t>(level);
    }
    return type != kPictureNotCoded && level > type;
}

bool LevelControl::Reemits(uint8_t type, WriteFlags writeFlags) const {
    const WriteFlag skip = type == kPictureI   ? WriteFlag::kSkipIPictures
                           : type == kPictureP ? WriteFlag::kSkipPPictures
                                               : WriteFlag::kSkipBPictures;
    return type != kPictureNotCoded && writeLevel_ > type && !writeFlags.Has(skip);
}

}  // namespace pv::codec
