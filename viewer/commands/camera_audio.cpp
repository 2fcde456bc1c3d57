/*
 * Switches a camera's sound by its family and remembers the choice in the camera's record. Family
 * 3 has separate start and stop calls, while families 4 and 5 change the play mode of their
 * control. SetPlayMode serves both of these and restarts a running recording around the change.
 */
#include "viewer/commands/camera_audio.h"

#include "viewer/core/forms/camera_slots.h"

namespace pv::viewer {

namespace {

constexpr std::int32_t kPlayModeSound = 3;
constexpr std::int32_t kPlayModeSilent = 1;
// How long a recording rests on each side of a play mode change.
constexpr ui::Milliseconds kRecordingRest{1000};

// The image control and the family-5 control name their play mode apply
// apart.
void ApplyPlayMode(ImageControlClient& control) {
    control.RunAudio();
}
void ApplyPlayMode(Im4ViewerClient& control) {
    control.ApplyPlayMode();
}

}  // namespace

bool CameraAudio::HasAudio(const CameraRecord& camera) {
    return camera.Protocol == 3 || camera.Protocol == 4 || camera.Protocol == 5;
}

void CameraAudio::Switch(int slot, bool on) {
    CameraRecord& camera = c_.state.Cameras(slot);
    // Stored before the family is looked at, so the record changes even for a camera without
    // sound.
    camera.AudioOn = on;
    const std::int32_t mode = on ? kPlayModeSound : kPlayModeSilent;
    CameraSlots& controls = c_.cameraSlots;
    switch (camera.Protocol) {
        case 3:
            if (on) {
                ImageControlClient& cam = controls.Cam(slot);
                // The address and port go to the image control before its audio call, and the
                // viewer control starts its sound only after that. Switching off needs the viewer
                // control alone.
                cam.RemoteHost(camera.IPAddress);
                cam.RemotePort(camera.Port);
                cam.UlvondAudioON(camera.ClientCookie);
                controls.ZelViewer(slot).AudioStart();
            } else {
                controls.ZelViewer(slot).AudioStop();
            }
            break;
        case 4:
            SetPlayMode(controls.Cam(slot), camera.IsRecording, mode);
            break;
        case 5:
            SetPlayMode(controls.CIM4V(slot), camera.IsRecording, mode);
            break;
        default:
            break;
    }
}

// Works for either control type because the ApplyPlayMode overloads hide the differing call names.
// The mode takes effect in two steps, set and then apply, in that order.
template <class Control>
void CameraAudio::SetPlayMode(Control& control, bool recording, std::int32_t mode) {
    if (!recording) {
        control.PlayMode(mode);
        ApplyPlayMode(control);
        return;
    }
    // The hourglass covers two rests of a second each, so a change during a recording takes at
    // least two seconds and leaves a gap in it.
    const ui::HourglassWhile hourglass(c_.runtime);
    control.StopRecording();
    c_.runtime.Sleep(kRecordingRest);
    control.PlayMode(mode);
    ApplyPlayMode(control);
    c_.runtime.Sleep(kRecordingRest);
    control.StartRecording();
}

}  // namespace pv::viewer
