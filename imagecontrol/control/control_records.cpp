/*
 * Creates the shared records of a control and wires together those that need each other. The order
 * matters: the frame pipeline takes the picture record and the CGI session takes the connection
 * record, so these two must exist first.
 */
#include "imagecontrol/control/control_records.h"

namespace pv::imagecontrol {

ControlRecords MakeControlRecords(const ControlSettings& settings, const WindowPoster& poster) {
    ControlRecords r;
    r.connection = std::make_shared<ConnectionSettings>(settings);
    r.session = std::make_shared<SessionState>();
    r.picture = std::make_shared<frames::PictureState>();
    // The screen's drawing target until the host hands over its own.
    r.picture->PreviewDC = window::GetDC(0);
    frames::PipelineEvents events;
    // The poster is captured by copy, because the reference parameter may be gone when the event
    // fires.
    events.sizeChanged = [poster] { poster.PostImageEvent(kEventImageSizeChanged); };
    events.cameraName = [connection = r.connection] { return connection->RemoteHost.get(); };
    r.frames = std::make_shared<frames::FramePipeline>(r.picture, std::move(events));
    // The session gets a function instead of a copy of the settings, so it can fetch the values
    // current at the time of the call. The captured pointer also keeps the connection record
    // alive.
    r.cgi = std::make_shared<http::CgiSession>(
        [connection = r.connection] { return connection->Http(); }, r.connection->longErrCode);
    r.recording = std::make_shared<RecordingState>();
    r.motion = std::make_shared<MotionState>();
    r.snapshot = std::make_shared<SnapshotState>();
    r.mail = std::make_shared<MailState>();
    r.devices = std::make_shared<FoundDevices>();
    r.config = std::make_shared<CameraConfig>();
    r.panTilt = std::make_shared<PanTiltState>();
    r.audio = std::make_shared<AudioState>();
    r.appearance = std::make_shared<WindowAppearance>();
    return r;
}

}  // namespace pv::imagecontrol
