// The image event of the sixteen image controls: each code's effect on the
// camera record, the row it adds to the camera's event list and what follows
// (motion, recording restarts after a split or a disk shortage, the end of a
// snapshot, the release of a mail picture). From the exit on, every event is
// ignored.
#pragma once

#include <cstdint>
#include <optional>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/cameras/camera_start.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

// What one code does, as data: the event-log text (EventTexts entry, 1 to
// 20) it adds, and whether it sets or clears Connected. Codes outside the
// table do nothing.
struct ImageEventEffect {
    std::optional<int> logMessage;
    std::optional<bool> connected;
    bool refreshStatus = false;
};
std::optional<ImageEventEffect> EffectOfImageEvent(std::int32_t code);

class ImageEvents {
public:
    ImageEvents(ViewerContext& context, const ViewerServices& services, CameraStart& start)
        : c_(context), services_(services), start_(start) {}

    // A control call that fails ends the event with the box "ErrGetImageEvent".
    void GetImageEvent(int slot, std::int32_t code);

private:
    void Handle(int slot, std::int32_t code);
    void Log(int slot, int message);
    void RestartAfterSplit(int slot);
    void RestartAfterShortage(int slot);
    void SnapshotDone(int slot);
    void ReleaseMailPicture(int slot);

    ViewerContext& c_;
    const ViewerServices& services_;
    CameraStart& start_;
};

}  // namespace pv::viewer
