// The DISPIDs of the three camera controls that the camera tests script on
// their fake controls.
#pragma once

#include "platform/dispatch/dispatch.h"

namespace pv::viewer::test {

// Image control.
inline constexpr dispatch::DispId kStatus = 0xe;
inline constexpr dispatch::DispId kUlvondLogin = 0x89;
inline constexpr dispatch::DispId kUlvondSPort = 0x8c;
inline constexpr dispatch::DispId kUlvondCPort = 0x8d;
inline constexpr dispatch::DispId kUlvondIPort = 0x90;
inline constexpr dispatch::DispId kUlvondFWVERSION = 0xc5;
// Viewer control.
inline constexpr dispatch::DispId kZelStatus = 31;
inline constexpr dispatch::DispId kZelEncode = 29;
// Family-5 control.
inline constexpr dispatch::DispId kIm4Connected = 104;

}  // namespace pv::viewer::test
