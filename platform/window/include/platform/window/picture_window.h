// A top-level window that shows one 24-bit picture at its own size under a
// menu bar of commands, in place of a plain window with a menu that paints a
// device-independent bitmap. Create, use and destroy it on the owner thread.
// Choosing a menu item posts WM_COMMAND (wParam: the item's command) to the
// window's handler; the close box sends it WM_CLOSE, and the window closes
// unless the handler says it handled the message. No Qt type appears here.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace pv::window {

inline constexpr uint32_t WM_COMMAND = 0x0111;

struct MenuItem {
    std::string text;  // "&" marks the shortcut letter
    int command = 0;
};

// The two small icons a picture window may carry.
enum class WindowIcon { kPlain, kTitled };

class PictureWindow {
public:
    using MessageHandler = std::function<bool(const Message&)>;

    // A hidden window whose client area below the menu bar is width x
    // height pixels.
    PictureWindow(const std::string& title, WindowIcon icon, int width, int height,
                  const std::vector<MenuItem>& menu, MessageHandler onMessage);
    ~PictureWindow();
    PictureWindow(const PictureWindow&) = delete;
    PictureWindow& operator=(const PictureWindow&) = delete;

    Handle handle() const;
    // The picture, drawn at the client area's top-left corner at its own
    // size: `width` x `height` pixels of blue, green, red, rows of width x 3
    // bytes padded to a multiple of four, the bottom line first.
    void setPicture(int width, int height, std::span<const uint8_t> pixels);
    // Shows it centred on the screen without making it the active window.
    void show();
    bool isVisible() const;

    std::string title() const;
    WindowIcon icon() const { return icon_; }
    // The size of the client area below the menu bar.
    int clientWidth() const;
    int clientHeight() const;
    // Chooses a menu item as the operator would (for tests and hosts).
    bool triggerMenuItem(int command);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    WindowIcon icon_;
};

}  // namespace pv::window
