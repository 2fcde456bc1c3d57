// The apply of the two motion pages for the camera the page shows: the
// motion setting page stores the region mode, the working regions and the
// sensitivity and sends them, regions scaled to the picture, to the camera's
// own control; the motion function page stores the actions, the alarm sound
// and the output triggers (an on-time outside 0 to 9999 refuses the page)
// and sends the resulting motion mode bits to all three controls of the
// slot.
#pragma once

#include <optional>
#include <string_view>

#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class MotionPages {
public:
    explicit MotionPages(ViewerContext& context) : c_(context) {}

    // Always true.
    bool ApplyMotionSetting();
    // False when an on-time was refused (after its message); trigger 1's
    // fields stay stored when trigger 2 is refused.
    bool ApplyMotionFunction();

private:
    // The slot of the camera the page shows; nothing when the page's camera
    // list is empty or no camera is chosen.
    std::optional<int> PageSlot(std::string_view cameraList) const;
    void SendRegions(int slot, std::int32_t bits);
    // Reads the on-time box of trigger `t`; nothing after the refusal.
    std::optional<std::int32_t> OnTime(int t);
    void RefuseOnTime(int t);

    ViewerContext& c_;
};

}  // namespace pv::viewer
