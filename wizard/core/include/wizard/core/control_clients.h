// The wizard's clients of the image control (cam and camWeb) and of the
// MPEG-4 viewer control (ZelViewer1): the typed clients the viewer uses too,
// whose member numbers come from each control's own member table.
#pragma once

#include "platform/control_clients/image_control_client.h"
#include "platform/control_clients/zel_viewer_client.h"

namespace pv::wizard {

using controls::ImageControlClient;
using controls::ZelViewerClient;

using controls::kDeviceFoundEvent;
using controls::kImageControlProgId;
using controls::kZelViewerProgId;

// The image control's events the wizard handles, by DISPID.
inline constexpr dispatch::DispId kGetImageEvent = controls::iimage::event::GetImageEvent;
inline constexpr dispatch::DispId kEndSearchDevice = controls::iimage::event::EndSearchDevice;

}  // namespace pv::wizard
