// Modal dialogs that a control shows on its owner thread, in place of the
// platform's message box and folder browser. No Qt type appears here.
#pragma once

#include <optional>
#include <string>

#include "platform/window/window.h"

namespace pv::window {

// A message box with the text, the title and an OK button, modal over the
// window `owner` (0: over the screen); returns when it is closed. Owner
// thread only; messages go on being delivered while it is open.
void ShowMessageBox(Handle owner, const std::string& text, const std::string& title);

// The folder browser with the title, centred over `owner` (0: over the
// screen). The chosen folder's path, or nothing when cancelled.
std::optional<std::string> ChooseFolder(Handle owner, const std::string& title);

// The save-file dialog over `owner` (0: over the screen) with a filter in
// the form "JPG Files (*.jpg)|*.jpg", starting empty, without a read-only
// choice. The chosen path, or nothing when cancelled.
std::optional<std::string> ChooseSaveFile(Handle owner, const std::string& filter);

}  // namespace pv::window
