// The DISPIDs of the three camera controls that the camera tests script on
// their fake controls, from the controls' member tables.
#pragma once

#include "platform/control_clients/client_members.h"

namespace pv::viewer::test {

// Image control.
inline constexpr dispatch::DispId kStatus = controls::iimage::Status.id;
inline constexpr dispatch::DispId kUlvondLogin = controls::iimage::UlvondLogin.id;
inline constexpr dispatch::DispId kUlvondSPort = controls::iimage::UlvondSPort.id;
inline constexpr dispatch::DispId kUlvondCPort = controls::iimage::UlvondCPort.id;
inline constexpr dispatch::DispId kUlvondIPort = controls::iimage::UlvondIPort.id;
inline constexpr dispatch::DispId kUlvondFWVERSION = controls::iimage::UlvondFWVERSION.id;
// Viewer control.
inline constexpr dispatch::DispId kZelStatus = controls::zelviewer::Status.id;
inline constexpr dispatch::DispId kZelEncode = controls::zelviewer::encode.id;
// Family-5 control.
inline constexpr dispatch::DispId kIm4Connected = controls::im4viewer::Connected.id;

}  // namespace pv::viewer::test
