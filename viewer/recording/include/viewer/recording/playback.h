// Playback of recordings: the viewer has no player of its own. The playback
// dialog lets the operator pick a recorded AVI file, starting in the first
// storage folder, and the file is opened with the program the desktop
// associates with it (the file is that program's one argument, never passed
// through a shell).
#pragma once

#include <filesystem>

#include "pv/common/program_opener.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

class Playback {
public:
    explicit Playback(ViewerContext& context) : c_(context) {}

    void ShowPlaybackMenu();
    // Opens the file with its associated program; a missing file, a file
    // type without a program and a program that cannot be started are each
    // told in a message box.
    void OpenWithAssociatedProgram(const std::filesystem::path& file);

private:
    ViewerContext& c_;
    common::AssociatedProgramOpener opener_;
};

}  // namespace pv::viewer
