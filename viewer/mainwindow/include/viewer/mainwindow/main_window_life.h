// The main window's life: the load builds the window and its start values,
// the first activation pushes the cameras' settings and starts the timers,
// the query stops the timers and the unload saves the settings, stops every
// camera, waits a bounded time for the image controls and writes the event
// lists' lines.
#pragma once

#include <chrono>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"

namespace pv::viewer {

// How long the unload waits for the image controls' threads to end: for each
// control, and for all of them together; the status is read every poll.
struct UnloadWait {
    std::chrono::milliseconds perControl{3000};
    std::chrono::milliseconds total{10000};
    std::chrono::milliseconds poll{100};
};

class MainWindowLife {
public:
    MainWindowLife(ViewerContext& context, const ViewerServices& services,
                   UnloadWait wait = UnloadWait{});

    void Load();
    void Activate();
    void QueryUnload();
    void Unload();

private:
    void WaitForImageControls();

    ViewerContext& c_;
    const ViewerServices& services_;
    UnloadWait wait_;
};

}  // namespace pv::viewer
