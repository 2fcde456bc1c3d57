// The main window's text loader: the pop-up menu captions and toggle texts,
// the settings page keys, the captions, column headers, tabs and items of
// the settings controls, the event lists' headers, and the text tables.
#pragma once

#include "pv/viewer/core/global_state.h"
#include "pv/viewer/core/language_file.h"

namespace pv::viewer {

class frmMain;

// True when every step ran; false when the file is missing (nothing
// changes) or a step met a value it cannot take (what was set stays).
bool LoadLanguageTexts(frmMain& form, GlobalState& state, MainWindowTexts& texts);

}  // namespace pv::viewer
