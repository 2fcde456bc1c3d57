// Motion pictures of the MPEG-4 cameras by mail: the viewer control and the
// family-5 control only write their motion picture and report it; the
// viewer hands the file to the slot's image control, which mails it, and
// keeps each camera to one mail per mail interval. The image control's
// result releases the picture again (image events); a mail that never
// reports is given up after a generous bound so that the camera mails again.
#pragma once

#include <chrono>

#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

// How long a mail may stay unreported before its lock is taken away.
inline constexpr std::chrono::seconds kMailResultBound{300};

class MotionMail {
public:
    explicit MotionMail(ViewerContext& context) : c_(context) {}

    // The viewer control's SendEmail event and the family-5 control's
    // motion-picture event.
    void ZelViewer_SendEmail(int slot);
    void CIM4V_MotionPictureReady(int slot);

private:
    enum class Writer { ViewerControl, OutsideControl };
    void Send(int slot, Writer writer);
    void Lock(int slot, Writer writer, bool locked);

    ViewerContext& c_;
};

}  // namespace pv::viewer
