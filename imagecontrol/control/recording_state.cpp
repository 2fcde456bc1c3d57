#include "imagecontrol/control/recording_state.h"

namespace pv::imagecontrol {

bool RecordingState::CloseFile(const WindowPoster& poster, std::initializer_list<int32_t> events) {
    if (!Writer || !Writer->CloseFile({})) {
        return false;
    }
    for (int32_t code : events) {
        poster.PostImageEvent(code);
    }
    return true;
}

}  // namespace pv::imagecontrol
