// The settings that are not per camera: main.ini in the data folder
// (written by the program) and Lang/Version.ini beside the program (written
// by the installation, only read).
#pragma once

#include "pv/fs/atomic_file.h"
#include "pv/viewer/core/global_state.h"

namespace pv::viewer {

// The scan delays offered: 1 to 20 seconds, kept as the index 0 to 19.
inline constexpr int kScanDelays = 20;

// Reads Lang/Version.ini under state.AppFolder: language, fonts, application
// title, AddTheSameCamera, AboutVersion, and ValueKey (the key of stored
// passwords; the built-in key when missing). A missing key gives its default.
// True when the file is missing (nothing changes) or was read; false when it
// cannot be read.
bool ReadVersionIni(GlobalState& state);

// Reads main.ini in state.DataFolder. True when the file is missing
// (nothing changes) or was read; false when it cannot be read. A
// StorageCount outside 1..16 is held to that range, so is a ScanDelay
// outside 0..19 (the index of its delay); a value that does not convert
// counts as missing.
bool LoadMainIni(GlobalState& state);

// Writes main.ini in state.DataFolder with exactly the keys of the
// general settings, the mail password in the protected form, replacing the
// file atomically. A failure leaves the file on disk as it was.
fs::WriteResult SaveMainIni(GlobalState& state);

}  // namespace pv::viewer
