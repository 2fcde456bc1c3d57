// The clients of the three controls a camera slot holds: the image control
// (ImageServer), the MPEG-4 viewer control (ZelViewer) and the family-5
// MPEG-4 control (CIM4V). They are the typed clients the wizard uses too,
// whose member numbers come from each control's own member table.
#pragma once

#include "platform/control_clients/im4viewer_client.h"
#include "platform/control_clients/image_control_client.h"
#include "platform/control_clients/zel_viewer_client.h"

namespace pv::viewer {

using controls::Im4ViewerClient;
using controls::ImageControlClient;
using controls::ZelViewerClient;
using dispatch::ClientMember;
using dispatch::ControlCallError;
using dispatch::ControlClient;

using controls::kIm4ViewerProgId;
using controls::kImageControlProgId;
using controls::kZelViewerProgId;

// The image control's one event: GetImageEvent(code).
inline constexpr dispatch::DispId kGetImageEvent = controls::iimage::event::GetImageEvent;
// The image control's event that ends a pan/tilt command: EndPTCmd(status).
inline constexpr dispatch::DispId kEndPTCmd = controls::iimage::event::EndPTCmd;

// The viewer control's event of a recording file closed at its split limit.
inline constexpr dispatch::DispId kAviFileChange = controls::zelviewer::event::AviFileChange;
// The family-5 control's event of a recording file closed by its split rule
// (two arguments the viewer does not use).
inline constexpr dispatch::DispId kIm4RecordingSplit = controls::im4viewer::event::RecordingSplit;
// The viewer control's motion event and its event of a motion picture
// ready for mailing.
inline constexpr dispatch::DispId kZelOnMotion = controls::zelviewer::event::OnMotion;
inline constexpr dispatch::DispId kZelSendEmail = controls::zelviewer::event::SendEmail;
// The family-5 control's motion event and its event of a motion picture
// ready for mailing.
inline constexpr dispatch::DispId kIm4MotionDetected = controls::im4viewer::event::MotionDetected;
inline constexpr dispatch::DispId kIm4MotionPictureReady =
    controls::im4viewer::event::MotionPictureReady;

}  // namespace pv::viewer
