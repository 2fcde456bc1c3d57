#include "imagecontrol/control/recording_state.h"

namespace pv::imagecontrol {

bool RecordingState::CloseFile(const WindowPoster& poster, std::initializer_list<int32_t> events) {
    std::lock_guard lock(AviLock);
    if (RecordFileOpen.load() == 0) {
        return false;
    }
    // The recording writer closes its file here once recording is part of
    // the control; until then only the flag is open.
    RecordFileOpen = 0;
    for (int32_t code : events) {
        poster.PostImageEvent(code);
    }
    return true;
}

}  // namespace pv::imagecontrol
