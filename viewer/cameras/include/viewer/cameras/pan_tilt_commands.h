// Pan/tilt of the slot cameras: the code of a pan/tilt element becomes one or
// two commands of the slot's image control, and a command the camera refused
// with an HTTP status of 400 to 409 shows that status's text with the
// camera's label when the control reports the command's end.
#pragma once

#include <cstdint>

#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

// The codes the pan/tilt elements give: 0 to 8 a 3 x 3 grid row by row from
// up-left (4 home), 9 swing mode 2; 10 and 11 swing modes 0 and 1.
enum PanTiltCode : std::int16_t {
    kPanTiltUpLeft = 0,
    kPanTiltUp = 1,
    kPanTiltUpRight = 2,
    kPanTiltLeft = 3,
    kPanTiltHome = 4,
    kPanTiltRight = 5,
    kPanTiltDownLeft = 6,
    kPanTiltDown = 7,
    kPanTiltDownRight = 8,
    kPanTiltSwing2 = 9,
    kPanTiltSwing0 = 10,
    kPanTiltSwing1 = 11,
};

class PanTiltCommands {
public:
    explicit PanTiltCommands(ViewerContext& context) : c_(context) {}

    // Sends the code to the image control of `slot`; a free slot sends
    // nothing. A failing control call throws to the caller; the pointer is
    // the ordinary one again on every path.
    void SendPanTilt(int slot, std::int16_t code);
    // The end of a command of the image control of `slot`.
    void EndPTCmd(int slot, std::int32_t endStatus);
    // Shows the HTTP error text of a status of 400 to 409 with the camera's
    // label; any other status shows nothing.
    void CameraErrorBox(int slot, std::int32_t status);

private:
    void SendToMpeg4Camera(int slot, std::int16_t code);

    ViewerContext& c_;
};

}  // namespace pv::viewer
