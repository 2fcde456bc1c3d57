// What a viewer control gets from outside: the renderer it shows pictures
// with, its dialogs, and the timings of its channels. The control library
// uses the defaults; tests hand in their own.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/window/window.h"
#include "viewercontrol/audio/audio_channel.h"
#include "viewercontrol/channels/session_config.h"
#include "viewercontrol/record/recorder_environment.h"
#include "viewercontrol/sinks/frame_renderer.h"

namespace pv::viewercontrol {

struct ViewerServices {
    // A new renderer for each open, its player window inside the control's
    // window `owner`; made on the user-interface thread.
    std::function<std::shared_ptr<FrameRenderer>(window::Handle owner)> makeRenderer;
    // A modal message box over the control's window (user-interface thread).
    std::function<void(window::Handle owner, const std::string& text)> showMessage;
    // The folder browser; nothing when cancelled.
    std::function<std::optional<std::string>(window::Handle owner, const std::string& title)>
        chooseFolder;
    // The save dialog of the snapshot window; nothing when cancelled.
    std::function<std::optional<std::string>(window::Handle owner)> chooseSnapshotFile;
    ChannelTimings timings;
    // The recorder's clock: the local time now.
    std::function<LocalMoment()> clock;
    // The beep of a motion (user-interface thread).
    std::function<void()> beep;
    // Where the camera's sound is played (none: not played).
    PcmOutput soundOutput;

    // The video renderer, the platform's dialogs and the default timings.
    static ViewerServices Defaults();
};

}  // namespace pv::viewercontrol
