/*
 * Lets the user choose a recording in a modal form and opens it with the program associated with
 * its file. Each way the opening can fail gets its own message box, while an exception on the way
 * goes to the UI log only.
 */
#include "viewer/recording/playback.h"

#include <exception>

#include "platform/ui/entry_point.h"
#include "viewer/core/forms/frm_main.h"
#include "viewer/recording/frm_play_menu.h"

namespace pv::viewer {

namespace {

// [General] messages: no program for the file, the program could not be
// started, the file could not be found.
constexpr std::size_t kNoAssociatedProgram = 1;
constexpr std::size_t kProgramNotStarted = 2;
// Message numbers count from 1 and the list from 0, so number 6 is read at index 5.
constexpr std::size_t kFileNotFound = 6;

}  // namespace

void Playback::ShowPlaybackMenu() {
    try {
        const GlobalState& state = c_.state;
        // StorageList counts from 1, so entry 1 is read only when the list has one; an empty list
        // starts the form in the data folder.
        const std::filesystem::path start = state.StorageCount > 0
                                                ? std::filesystem::path(state.StorageList(1).Path)
                                                : state.DataFolder;
        frmPlayMenu form(c_.state, c_.runtime, &c_.form);
        form.m_sPath = start.string();
        const int result = c_.runtime.ShowModal(form);
        // m_sPath went in as the starting folder and is read back as the file to open, so a
        // cancelled form must not get past this test.
        if (result == QDialog::Accepted && !form.m_bCancel) {
            OpenWithAssociatedProgram(form.m_sPath);
        }
    } catch (const std::exception& error) {
        ui::LogUiProblem("ShowPlaybackMenu", error.what());
    }
}

void Playback::OpenWithAssociatedProgram(const std::filesystem::path& file) {
    const auto& messages = c_.state.GeneralMessages;
    switch (opener_.OpenWithAssociatedProgram(file)) {
        case common::OpenOutcome::Opened:
            return;
        case common::OpenOutcome::FileMissing:
            c_.runtime.MsgBox(messages.at(kFileNotFound - 1), ui::vbOKOnly, c_.state.AppTitle);
            return;
        case common::OpenOutcome::NoAssociatedProgram:
            c_.runtime.MsgBox(messages.at(kNoAssociatedProgram - 1), ui::vbCritical,
                              c_.state.AppTitle);
            return;
        case common::OpenOutcome::StartFailed:
            c_.runtime.MsgBox(messages.at(kProgramNotStarted - 1), ui::vbCritical,
                              c_.state.AppTitle);
            return;
    }
}

}  // namespace pv::viewer
