// The main window's subsystem: its life, view modes and layouts, zoom, panel
// events, mode switches and the full-screen window, offered to the others as
// MainWindowServices. It sets the handlers of the passive window design.
#pragma once

#include "pv/viewer/services/viewer_services.h"
#include "viewer/core/forms/viewer_context.h"
#include "viewer/mainwindow/digital_zoom.h"
#include "viewer/mainwindow/full_screen_window.h"
#include "viewer/mainwindow/main_window_life.h"
#include "viewer/mainwindow/mode_switches.h"
#include "viewer/mainwindow/panel_events.h"
#include "viewer/mainwindow/view_layouts.h"

namespace pv::viewer {

class MainWindow : public MainWindowServices {
public:
    MainWindow(ViewerContext& context, const ViewerServices& services,
               UnloadWait wait = UnloadWait{});
    ~MainWindow() override;

    MainWindowLife& Life() { return life_; }

    void LoadMainWindow() override;
    void ShowMainWindow() override;
    bool MainWindowClosed() const override;
    void CloseMainWindow() override;

    ViewLayouts& Layouts() { return layouts_; }
    PanelEvents& Panels() { return panels_; }

    void ChangeViewMode(std::int32_t mode, std::int16_t position, bool force) override;
    void LayoutSingleView() override;
    DigitalZoom& Zoom() { return zoom_; }
    FullScreenWindow& FullScreen() { return fullScreen_; }

    void LayoutZoomView(std::int16_t level, std::int32_t x, std::int32_t y, std::int32_t dx,
                        std::int32_t dy) override;
    void ToggleSettingMode() override;
    void ToggleStatusPanel() override;
    void ShowFullScreen() override;

private:
    ViewerContext& c_;
    MainWindowLife life_;
    ViewLayouts layouts_;
    DigitalZoom zoom_;
    FullScreenWindow fullScreen_;
    PanelEvents panels_;
    ModeSwitches modeSwitches_;
};

}  // namespace pv::viewer
