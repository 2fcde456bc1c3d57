// The cameras' output triggers: switching output 1 or 2 of a camera by the
// request of its family, switching the enabled outputs on at motion, and
// the 200 ms tick that ends each output's on-time or, with on-time 0, holds
// it on by repeating the request about once a second.
#pragma once

#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class OutputTriggers {
public:
    explicit OutputTriggers(ViewerContext& context) : c_(context) {}

    // Sends the on or off request of output `output` (1 or 2); a camera that
    // fails or refuses it is left as it is, without a message.
    void SetOutputTrigger(int slot, int output, bool on);
    // Motion on the slot's camera: each enabled output that is off and was
    // not switched on by motion within the current second goes on.
    void SwitchOnAtMotion(int slot);
    void tmrTrig_Timer();

private:
    void Send(int slot, int output, bool on);

    ViewerContext& c_;
};

}  // namespace pv::viewer
