#include "imagecontrol/control/server_state.h"

#include "imagecontrol/frames/frame_pipeline.h"

namespace pv::imagecontrol {

ServerState::ServerState(const ControlSettings& settings)
    : UserName(settings.defaultUserName),
      Password(settings.defaultPassword),
      Frames(std::make_shared<frames::FramePipeline>()) {
    // The screen's drawing target until the host hands over its own.
    PreviewDC = window::GetDC(0);
}

void ServerState::Post(uint32_t msg, int64_t wParam, int64_t lParam) const {
    window::PostMessage(Window.load(), msg, wParam, lParam);
}

void ServerState::CloseAllSockets() {
    CameraSocket.CloseConnection();
    AudioSocket.CloseConnection();
    VideoSocket.CloseConnection();
    SearchSocket.CloseConnection();
    ConfigSocket.CloseConnection();
}

bool ServerState::CloseRecordingFile(bool stoppedByThread) {
    std::lock_guard lock(AviLock);
    if (RecordFileOpen.load() == 0) {
        return false;
    }
    if (stoppedByThread) {
        PostImageEvent(kEventRecordStopped);
    }
    // The recording writer closes its file here once recording is part of
    // the control; until then only the flag is open.
    RecordFileOpen = 0;
    PostImageEvent(kEventRecordClosed);
    return true;
}

}  // namespace pv::imagecontrol
