#include "viewercontrol/snapshot/snapshot_window.h"

#include <filesystem>

#include "platform/imagekit/jpeg.h"
#include "platform/player/player.h"
#include "viewercontrol/protocol/stream_packet.h"

namespace pv::viewercontrol {

namespace {

constexpr const char* kSaveMenuItem = "Save to (&S)";

}  // namespace

SnapshotWindow& SnapshotWindow::Process() {
    // Never destroyed: its window, if one is still open at exit, goes with
    // the application object.
    static SnapshotWindow* const process = new SnapshotWindow;
    return *process;
}

std::string SnapshotWindow::TitleOf(int32_t modelCode) {
    switch (modelCode) {
        case 11:
            return "QVR-310 Snapshot";
        case 12:
            return "QVR-310G Snapshot";
        case 13:
            return "LPX-2270 Snapshot";
        default:
            return {};
    }
}

std::pair<int, int> SnapshotWindow::SizeOf(uint8_t videoMode) {
    const FrameSize size = FrameSizeOfVideoMode(videoMode);
    return {static_cast<int>(size.width), static_cast<int>(size.height)};
}

std::string SnapshotWindow::SavePath(const std::string& chosen) {
    return std::filesystem::path(chosen).has_extension() ? chosen : chosen + ".jpg";
}

bool SnapshotWindow::Open(uint8_t videoMode, player::Player& player, int32_t modelCode,
                          ChooseFile choose) {
    if (open_.exchange(true)) {
        return true;
    }
    // The picture the player holds, at its own size: the video mode only
    // gives the size while no picture was decoded yet. A picture of another
    // size than its video mode says is neither overrun nor cut.
    const auto [pictureWidth, pictureHeight] = player.PictureSize();
    const auto [modeWidth, modeHeight] = SizeOf(videoMode);
    const bool havePicture = pictureWidth > 0 && pictureHeight > 0;
    frame_ = imagekit::Picture24::Black(havePicture ? pictureWidth : modeWidth,
                                        havePicture ? pictureHeight : modeHeight);
    if (havePicture) {
        player.GetDecodeBuf(frame_.pixels.data(), frame_.pixels.size());
    }
    const std::string title = TitleOf(modelCode);
    choose_ = std::move(choose);
    window_ = std::make_unique<window::PictureWindow>(
        title, title.empty() ? window::WindowIcon::kPlain : window::WindowIcon::kTitled,
        frame_.width, frame_.height, std::vector<window::MenuItem>{{kSaveMenuItem, kSnapshotSave}},
        [this](const window::Message& m) { return HandleMessage(m); });
    if (window_->handle() == 0) {
        Destroy();
        return false;
    }
    window_->setPicture(frame_.width, frame_.height, frame_.pixels);
    window_->show();
    return true;
}

void SnapshotWindow::Close() {
    if (window_) {
        Destroy();
    }
    open_ = false;
}

bool SnapshotWindow::HandleMessage(const window::Message& m) {
    switch (m.msg) {
        case window::WM_CLOSE:
            Destroy();
            return true;
        case window::WM_COMMAND:
            if (m.wParam == kSnapshotClose) {
                Destroy();
            } else if (m.wParam == kSnapshotSave || m.wParam == kSnapshotSaveAlso) {
                Save();
            }
            return true;
        default:
            return false;
    }
}

void SnapshotWindow::Save() {
    if (!choose_ || !window_) {
        return;
    }
    // The dialog lets other messages through and the window may be closed
    // meanwhile: the picture and the chooser are the handler's own, and the
    // dialog is not the window's child, so closing the window cannot take
    // the open dialog with it.
    const imagekit::Picture24 picture = frame_;
    const ChooseFile choose = choose_;
    const std::optional<std::string> chosen = choose(0);
    if (!chosen || chosen->empty()) {
        return;
    }
    // A failed save is not reported.
    imagekit::SaveJpeg(SavePath(*chosen), picture);
}

void SnapshotWindow::Destroy() {
    window_.reset();
    frame_ = {};
    choose_ = nullptr;
    open_ = false;
}

}  // namespace pv::viewercontrol
