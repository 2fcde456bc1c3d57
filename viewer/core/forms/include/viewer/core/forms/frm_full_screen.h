// The design of the full-screen window, passive: a borderless window with
// no taskbar button, 26 tiles (tile i of slot i for 1 to 16, spare tiles 17
// to 26 that never hold a camera) on a dark blue ground, and its own scan
// timer. The main window's subsystem lays it out and handles its events.
#pragma once

#include <QWidget>

#include <array>
#include <memory>

#include "platform/window/qt_host.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

class frmFullScreen : public QWidget {
public:
    static constexpr int kTiles = 26;

    explicit frmFullScreen(ui::Runtime& runtime);
    ~frmFullScreen() override;

    // Tiles 1 to 26; another number throws std::out_of_range.
    window::Panel& PicCam(int tile) const;

    FormTimer tmrScan;

private:
    std::array<std::unique_ptr<window::Panel>, kTiles> tiles_;
};

}  // namespace pv::viewer
