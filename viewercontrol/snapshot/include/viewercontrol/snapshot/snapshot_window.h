// The snapshot window: the picture a viewer control shows at that moment,
// in a small top-level window with one menu command that saves it as a JPEG
// file. There is at most one per process, shared by all viewer controls: a
// second open does nothing while it is open, and the close of any control
// closes it. The picture is taken once, when the window opens.
//
// Everything runs on the user-interface thread: the window is made, painted
// and closed there, and the picture is copied from the player there.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/imagekit/bitmap.h"
#include "platform/window/picture_window.h"

namespace pv::player {
class Player;
}

namespace pv::viewercontrol {

// Commands of the snapshot window.
inline constexpr int kSnapshotClose = 135;
inline constexpr int kSnapshotSave = 32769;
inline constexpr int kSnapshotSaveAlso = 32770;

class SnapshotWindow {
public:
    // Asks for the path to save under; nothing when cancelled.
    using ChooseFile = std::function<std::optional<std::string>(window::Handle owner)>;

    // The snapshot window of this process.
    static SnapshotWindow& Process();

    // Opens the window with the player's current picture: TRUE at once, and
    // nothing changes, when one is already open; false when the window could
    // not be made.
    bool Open(uint8_t videoMode, player::Player& player, int32_t modelCode, ChooseFile choose);
    // Closes it when it is open.
    void Close();
    bool IsOpen() const { return open_.load(); }

    // The window while open (for tests); null otherwise.
    window::PictureWindow* window() const { return window_.get(); }

    // The title by model code: "QVR-310 Snapshot" (11), "QVR-310G Snapshot"
    // (12), "LPX-2270 Snapshot" (13), empty for any other.
    static std::string TitleOf(int32_t modelCode);
    // The picture size a video mode stands for: 640 x 480 (0), 320 x 240
    // (1), 160 x 112 (any other, also 255 before a control frame).
    static std::pair<int, int> SizeOf(uint8_t videoMode);
    // The path a chosen name is saved under: ".jpg" appended when the name
    // has no extension.
    static std::string SavePath(const std::string& chosen);

private:
    SnapshotWindow() = default;
    bool HandleMessage(const window::Message& message);
    void Save();
    void Destroy();

    std::atomic<bool> open_{false};
    std::unique_ptr<window::PictureWindow> window_;
    imagekit::Picture24 frame_;
    ChooseFile choose_;
};

}  // namespace pv::viewercontrol
