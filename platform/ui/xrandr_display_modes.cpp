// XRandR's screen sizes as display modes: every size of the screen at the
// pixel depth of its root window, and the change by size index.
#include <QGuiApplication>

#include "platform/ui/display_modes.h"

// After Qt: X11's headers define macros (Status, None, Bool) that Qt's
// headers must not meet.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace pv::ui {

namespace {

// Depth counts the significant bits, while a pixel may take more room: a depth of 24 is commonly
// stored in 32 bits. Without a matching format the depth itself is returned.
int BitsPerPixelOf(Display* display, int depth) {
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    int bits = depth;
    for (int i = 0; i < count; ++i) {
        if (formats[i].depth == depth) {
            bits = formats[i].bits_per_pixel;
        }
    }
    if (formats != nullptr) {
        XFree(formats);
    }
    return bits;
}

// Owns its own connection to the X server and closes it on destruction. An index means the same
// size in Modes, TestChange and Change, namely its place in XRandR's list.
class XrandrDisplayModes : public DisplayModes {
public:
    explicit XrandrDisplayModes(Display* display) : display_(display) {}
    ~XrandrDisplayModes() override { XCloseDisplay(display_); }

    std::vector<DisplayMode> Modes() override {
        std::vector<DisplayMode> modes;
        const int screen = DefaultScreen(display_);
        const int bits = BitsPerPixelOf(display_, DefaultDepth(display_, screen));
        int count = 0;
        // The array belongs to the library and must not be freed here.
        XRRScreenSize* sizes = XRRSizes(display_, screen, &count);
        for (int i = 0; i < count && sizes != nullptr; ++i) {
            modes.push_back({sizes[i].width, sizes[i].height, bits});
        }
        return modes;
    }

    // Checks the index against the size list without changing the screen: five sizes allow 0 to 4.
    bool TestChange(std::size_t index) override {
        int count = 0;
        XRRSizes(display_, DefaultScreen(display_), &count);
        return index < static_cast<std::size_t>(count);
    }

    bool Change(std::size_t index) override {
        if (!TestChange(index)) {
            return false;
        }
        const Window root = RootWindow(display_, DefaultScreen(display_));
        XRRScreenConfiguration* config = XRRGetScreenInfo(display_, root);
        if (config == nullptr) {
            return false;
        }
        Rotation rotation = 0;
        // The current rotation is passed back unchanged, so only the size differs.
        XRRConfigCurrentConfiguration(config, &rotation);
        const Status status = XRRSetScreenConfig(display_, config, root, static_cast<int>(index),
                                                 rotation, CurrentTime);
        XRRFreeScreenConfigInfo(config);
        // Waits until the server has handled the requests before returning the status.
        XSync(display_, False);
        return status == Success;
    }

private:
    Display* display_;
};

// Stands in where XRandR cannot be used, so callers get an object with no modes instead of null.
class NoDisplayModes : public DisplayModes {
public:
    std::vector<DisplayMode> Modes() override { return {}; }
    bool TestChange(std::size_t) override { return false; }
    bool Change(std::size_t) override { return false; }
};

}  // namespace

std::unique_ptr<DisplayModes> SystemDisplayModes() {
    // Under another Qt platform, such as Wayland, no X connection is tried.
    if (QGuiApplication::platformName() == "xcb") {
        int eventBase = 0;
        int errorBase = 0;
        if (Display* display = XOpenDisplay(nullptr); display != nullptr) {
            if (XRRQueryExtension(display, &eventBase, &errorBase)) {
                // From here the returned object closes the display; without the extension it is
                // closed below.
                return std::make_unique<XrandrDisplayModes>(display);
            }
            XCloseDisplay(display);
        }
    }
    return std::make_unique<NoDisplayModes>();
}

}  // namespace pv::ui
