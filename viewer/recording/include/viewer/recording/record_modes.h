// Every recording of the viewer starts and ends here: StartRecord chooses the
// control that records the camera by its family, starts a stopped camera,
// makes sure a storage folder with room is ready, logs the start and keeps
// the camera's recording state; StopRecord ends it on the same control. The
// three record-mode toggles (by hand, by schedule, on motion) move a camera
// between its record modes, with the record menu's check marks following and
// a message box when a mode cannot be taken.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"
#include "viewer/recording/motion_arming.h"
#include "viewer/recording/storage.h"

namespace pv::viewer {

// True when one of the camera's first ScheduleCount schedule entries is
// switched on.
bool HasEnabledSchedule(const CameraRecord& camera);

class RecordModes {
public:
    RecordModes(ViewerContext& context, const ViewerServices& services, Storage& storage,
                MotionArming& motion)
        : c_(context), services_(services), storage_(storage), motion_(motion) {}

    // True when a recording was started now. `recordMode` 1 manual, 2
    // schedule, 3 motion becomes the camera's ActiveRecordMode; another
    // value leaves it.
    bool StartRecord(int slot, std::int32_t recordMode);
    // Stops the recording on the camera's control, whether or not one runs;
    // a manual record mode ends with it.
    void StopRecord(int slot);

    // Slot 0 is the current camera; a slot without a camera does nothing.
    void ToggleManualRecord(int slot);
    void ToggleScheduleRecord(int slot);
    void ToggleMotionRecord(int slot);

private:
    // Starts or stops the recording on the control of the camera's family.
    void RecordOnControl(int slot, bool start);
    int Resolve(int slot) const;
    void StopIfRecording(int slot);
    // The record mode the toggle leaves the camera in, with the record
    // menu's marks to match.
    void EnterMode(int slot, std::int32_t mode);
    // The toggle could not take its mode: the camera is left in mode 0 and
    // the message box [frmSetting] Message<message> is shown.
    void Refuse(int slot, std::size_t message, int icon);

    ViewerContext& c_;
    const ViewerServices& services_;
    Storage& storage_;
    MotionArming& motion_;
};

}  // namespace pv::viewer
