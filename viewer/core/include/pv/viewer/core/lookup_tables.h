// The two read-only lookup tables the viewer reads at start: CfgPage.ini
// (camera model -> page of the camera's own web set-up) in the program
// folder, and MainSkin.ini (the 35 skin elements of the main window with the
// image commands of their states) in the language folder.
#pragma once

#include <cstdint>

#include "pv/viewer/core/global_state.h"

namespace pv::viewer {

// Most set-up page rows CfgPage.ini may give; a larger DeviceCount is held
// to it.
inline constexpr std::int32_t kMaxCfgPageRows = 4096;

inline constexpr std::string_view kDefaultCfgPage = "Content.htm";

// Fills DeviceCount, DefaultPage ("Content.htm" when missing) and
// CfgPageTable rows 1 to DeviceCount. False when the file is missing or
// cannot be read (nothing changes). DeviceCount is held to 0..kMaxCfgPageRows.
bool LoadCfgPageIni(GlobalState& state);

// Fills SkinButtonTable records 0 to Max from MainSkin.ini in
// state.LanguageFolder; records above Max keep their values. False when the
// file is missing or cannot be read (nothing changes). A Max above 34 is held
// to 34; a missing Max counts as 0.
bool LoadMainSkinIni(GlobalState& state);

}  // namespace pv::viewer
