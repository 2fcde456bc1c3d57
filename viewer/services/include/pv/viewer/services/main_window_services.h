// What the other subsystems (and the program start) use of the main window:
// its life, the view modes and layouts, the setting mode, the status panel
// mode and the full-screen window.
#pragma once

#include <cstdint>

namespace pv::viewer {

class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;

    // Loads the main window without showing it (once; later calls do nothing).
    virtual void LoadMainWindow() = 0;
    // Shows the main window (loading it first when needed).
    virtual void ShowMainWindow() = 0;
    // True once the main window has closed.
    virtual bool MainWindowClosed() const = 0;
    // Closes the main window: the query and the unload run.
    virtual void CloseMainWindow() = 0;

    // The one entry to change the shown layout, page or current camera;
    // `position` is a display position 1 to 26.
    virtual void ChangeViewMode(std::int32_t mode, std::int16_t position, bool force) = 0;
    virtual void LayoutSingleView() = 0;
    virtual void LayoutZoomView(std::int16_t level, std::int32_t x, std::int32_t y, std::int32_t dx,
                                std::int32_t dy) = 0;
    virtual void ToggleSettingMode() = 0;
    virtual void ToggleStatusPanel() = 0;
    virtual void ShowFullScreen() = 0;
};

}  // namespace pv::viewer
