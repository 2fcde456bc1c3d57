/*
 * Builds a frameless black window holding kTiles dark blue panels, made once in the constructor
 * and reached by number through PicCam. The tiles start hidden and without a layout, so the code
 * that uses the window has to place and show them.
 */
#include "viewer/core/forms/frm_full_screen.h"

#include <stdexcept>

namespace pv::viewer {

namespace {

const QColor kTileGround(0, 0, 128);

}  // namespace

frmFullScreen::frmFullScreen(ui::Runtime& runtime)
    : tmrScan(runtime, "tmrScan", ui::Milliseconds(1000)) {
    setObjectName("frmFullScreen");
    setWindowTitle("Form2");
    // No caption bar and no taskbar button.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setFocusPolicy(Qt::StrongFocus);
    QPalette ground = palette();
    ground.setColor(QPalette::Window, Qt::black);
    setPalette(ground);
    setAutoFillBackground(true);
    for (int i = 0; i < kTiles; ++i) {
        const auto index = static_cast<std::size_t>(i);
        tiles_[index] = std::make_unique<window::Panel>(this);
        QWidget* tile = tiles_[index]->widget();
        tile->setObjectName(QString("PicCam(%1)").arg(i + 1));
        QPalette tilePalette = tile->palette();
        // Without a colour of its own the tile would inherit the window's black; the auto fill
        // below makes a child widget paint it.
        tilePalette.setColor(QPalette::Window, kTileGround);
        tile->setPalette(tilePalette);
        tile->setAutoFillBackground(true);
        tile->hide();
    }
}

frmFullScreen::~frmFullScreen() = default;

// Tiles count from 1 and the array from 0, so tile 1 is tiles_[0]; 0 and kTiles + 1 throw.
window::Panel& frmFullScreen::PicCam(int tile) const {
    if (tile < 1 || tile > kTiles) {
        throw std::out_of_range("the full-screen window has no tile " + std::to_string(tile));
    }
    return *tiles_[static_cast<std::size_t>(tile - 1)];
}

}  // namespace pv::viewer
