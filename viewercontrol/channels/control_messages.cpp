/*
 * Maps message numbers to string literals, so the returned view needs no owner and stays valid
 * while the program runs.
 */
#include "viewercontrol/channels/control_messages.h"

namespace pv::viewercontrol {

std::string_view TextOf(MessageText text) {
    switch (text) {
        case MessageText::kControlFrameAgain:
            return "!!! ERROR : Receive Control frame again !!!";
        case MessageText::kUnknownTimer:
            return "!!! ERROR : unknown timer !!!";
    }
    return {};
}

}  // namespace pv::viewercontrol
