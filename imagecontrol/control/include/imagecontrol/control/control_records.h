// The state records of one image control that more than one of its parts
// uses, each a struct of its own owned by the part that changes it. The
// control holds them; a feature takes the records it needs when it is made,
// and a worker captures only the records (or copies) it uses, never this
// whole set and never the control.
//
// A record that only one feature uses is that feature's own and is not here
// (for example the Ulvond family's values, ulvond_feature.cpp).
#pragma once

#include <memory>

#include "imagecontrol/control/audio_state.h"
#include "imagecontrol/control/camera_config.h"
#include "imagecontrol/control/connection_settings.h"
#include "imagecontrol/control/control_settings.h"
#include "imagecontrol/control/found_devices.h"
#include "imagecontrol/control/mail_state.h"
#include "imagecontrol/control/motion_state.h"
#include "imagecontrol/control/pan_tilt_state.h"
#include "imagecontrol/control/recording_state.h"
#include "imagecontrol/control/session_state.h"
#include "imagecontrol/control/snapshot_state.h"
#include "imagecontrol/control/window_appearance.h"
#include "imagecontrol/control/window_messages.h"
#include "imagecontrol/frames/frame_pipeline.h"
#include "imagecontrol/frames/picture_state.h"
#include "imagecontrol/http/cgi_session.h"

namespace pv::imagecontrol {

struct ControlRecords {
    std::shared_ptr<ConnectionSettings> connection;  // connection_feature.cpp
    std::shared_ptr<SessionState> session;           // image_server.cpp, acquisition
    std::shared_ptr<frames::PictureState> picture;   // picture_feature.cpp, frames
    std::shared_ptr<frames::FramePipeline> frames;   // the acquisition thread
    std::shared_ptr<http::CgiSession> cgi;           // cgi_feature.cpp
    std::shared_ptr<RecordingState> recording;       // recording_feature.cpp
    std::shared_ptr<MotionState> motion;             // motion_feature.cpp
    std::shared_ptr<SnapshotState> snapshot;         // snapshot_feature.cpp
    std::shared_ptr<MailState> mail;                 // mail_feature.cpp
    std::shared_ptr<FoundDevices> devices;           // search, found-device, multicast features
    std::shared_ptr<CameraConfig> config;            // admin_feature.cpp
    std::shared_ptr<PanTiltState> panTilt;           // pan_tilt_feature.cpp
    std::shared_ptr<AudioState> audio;               // the audio thread
    std::shared_ptr<WindowAppearance> appearance;    // image_server.cpp
};

// The records of a new control with their start values; the frame pipeline
// reports through `poster`.
ControlRecords MakeControlRecords(const ControlSettings& settings, const WindowPoster& poster);

}  // namespace pv::imagecontrol
