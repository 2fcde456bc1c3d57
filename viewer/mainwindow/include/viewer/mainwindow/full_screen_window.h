// The full-screen window: the main window's current view (the same mode and
// page, or the automatic scan) on the whole screen that the main window is
// on, with nothing around the pictures. While it is open the cameras'
// controls draw into its tiles; the operator leaves with Esc or a left
// double click on a picture, and every control is then bound back to a
// panel of the main window before the tiles close.
#pragma once

#include <cstdint>
#include <memory>

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/frm_full_screen.h"
#include "viewer/core/forms/viewer_context.h"
#include "viewer/mainwindow/view_layouts.h"

namespace pv::viewer {

class FullScreenWindow {
public:
    FullScreenWindow(ViewerContext& context, const ViewerServices& services, ViewLayouts& layouts);
    ~FullScreenWindow();
    FullScreenWindow(const FullScreenWindow&) = delete;
    FullScreenWindow& operator=(const FullScreenWindow&) = delete;

    // Loads and shows the window (at most one at a time; a second call
    // while it is open does nothing).
    void Open();
    bool IsOpen() const { return window_ != nullptr; }
    // The open window, or null.
    frmFullScreen* Window() const { return window_.get(); }

    // Measures the client area, hides every tile, parks the image controls
    // on their own tiles and lays out `mode`.
    void LayoutFullScreen(std::int32_t mode);
    // Hides the window and unloads it: the main window gets its view back.
    void Leave();

private:
    void HookEvents();
    void Activate();
    void Unload();
    void ScanTick();
    // The image controls draw into this window's tiles (true) or the main
    // window's panels (false).
    void AttachPreviews(bool toTiles);
    // Every control that a tile was handed to is given its main-window
    // panel again, so none keeps drawing into a closed tile.
    void BindBackToMainWindow();
    void LayoutSingle();
    void LayoutGrid(std::int32_t mode);
    void ShowTile(int tile, const PanelRect& rect);

    ViewerContext& c_;
    const ViewerServices& services_;
    ViewLayouts& layouts_;
    std::unique_ptr<frmFullScreen> window_;
    std::unique_ptr<frmFullScreen> closed_;  // hidden, deleted at the next opening
    bool firstActivate_ = false;
    std::int32_t clientWidth_ = 0;
    std::int32_t clientHeight_ = 0;
    std::int16_t mouseButton_ = 0;
};

}  // namespace pv::viewer
