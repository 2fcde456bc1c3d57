// The display modes of the screen and the switch to one of them, in place of
// the platform's display settings: XRandR on X11. Where no mode can be
// listed or set (another windowing system, no X server), Modes() is empty.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace pv::ui {

struct DisplayMode {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    bool operator==(const DisplayMode&) const = default;
};

class DisplayModes {
public:
    virtual ~DisplayModes() = default;
    // The modes of the current screen, by index.
    virtual std::vector<DisplayMode> Modes() = 0;
    // Whether the change to mode `index` would succeed, without making it.
    virtual bool TestChange(std::size_t index) = 0;
    // Makes the change for this session (not stored as the new default).
    virtual bool Change(std::size_t index) = 0;
};

// The display modes of the running windowing system.
std::unique_ptr<DisplayModes> SystemDisplayModes();

}  // namespace pv::ui
