/*
 * Works out motion values for SettingsPush: the action bits of a camera and the scaling of its
 * regions to the picture size.
 */
#include "viewer/cameras/settings_values.h"

#include <cmath>

#include "pv/common/text_helpers.h"
#include "pv/common/utf.h"

namespace pv::viewer {

std::int32_t MotionActionBits(const CameraRecord& record) {
    std::int32_t bits = AlarmActionBits(record);
    if (record.Triggers(1).Enabled == 1 || record.Triggers(2).Enabled == 1) {
        // Either trigger sets the same bit, so 0x03 becomes 0x23 with one trigger or both.
        bits |= 0x20;
    }
    return bits;
}

double RegionScale(std::int32_t imageWidth) {
    if (imageWidth > 320) {
        return 2.0;
    }
    if (imageWidth > 160) {
        return 1.0;
    }
    return 0.5;
}

std::int32_t ScaleCoordinate(std::int32_t value, double factor) {
    // In the default rounding mode halves go to the even number: 5 at factor 0.5 gives 2, and 7
    // gives 4.
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(value) * factor));
}

}  // namespace pv::viewer
