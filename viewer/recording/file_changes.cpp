#include "viewer/recording/file_changes.h"

#include <exception>

#include "viewer/core/forms/camera_slots.h"

namespace pv::viewer {

namespace {

constexpr std::size_t kNoStorageRoomEvent = 2;
constexpr std::size_t kRecordingStoppedEvent = 13;
// The viewer control sets xStatus from 2 when it has closed the file or was
// asked to stop, normally within its first 100 ms; after 3 s the next file
// is asked for all the same.
constexpr ui::Milliseconds kStatusPoll{100};
constexpr int kStatusPolls = 30;
constexpr std::int32_t kRecordingStartedStatus = 2;
constexpr ui::Milliseconds kBeforeOutsideRestart{20};

}  // namespace

void FileChanges::ZelViewer_AviFileChange(int slot) {
    try {
        AviFileChange(slot);
    } catch (const std::exception&) {
        c_.runtime.MsgBox("ErrAviFileChange", ui::vbOKOnly, c_.state.AppTitle);
    }
}

void FileChanges::AviFileChange(int slot) {
    ZelViewerClient& zel = c_.cameraSlots.ZelViewer(slot);
    // Ends a recording that might still run; without one it does nothing.
    zel.StopVideoRecord();
    if (storage_.CheckStorage2(slot)) {
        for (int poll = 0; poll < kStatusPolls; ++poll) {
            c_.runtime.Sleep(kStatusPoll);
            if (zel.xStatus() != kRecordingStartedStatus) {
                break;
            }
        }
        // The control opens the next file in the folder it was just given.
        zel.StartVideoRecord();
        services_.commands->RefreshStatusPanel();
        return;
    }
    // The record mode stays as it was; only a new start records again.
    c_.state.Cameras(slot).IsRecording = false;
    services_.recording->AddEvent(slot, c_.texts.EventTexts.at(kNoStorageRoomEvent - 1));
    services_.recording->AddEvent(slot, c_.texts.EventTexts.at(kRecordingStoppedEvent - 1));
    services_.commands->RefreshStatusPanel();
}

void FileChanges::CIM4V_FileChange(int slot) {
    if (storage_.CheckStorage2(slot)) {
        c_.runtime.Sleep(kBeforeOutsideRestart);
        c_.cameraSlots.CIM4V(slot).StartRecording();
    } else {
        services_.recording->AddEvent(slot, c_.texts.EventTexts.at(kNoStorageRoomEvent - 1));
        c_.state.Cameras(slot).IsRecording = false;
        services_.recording->StopRecord(slot);
    }
    services_.commands->RefreshStatusPanel();
}

}  // namespace pv::viewer
