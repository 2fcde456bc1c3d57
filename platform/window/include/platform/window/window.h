// Windows, messages and drawing targets for the controls, in place of the
// platform's window messages and device contexts. No Qt type appears here.
//
// - A window has a 32-bit handle. Any thread may post it a message; the
//   message is handled later on the thread that owns the window (the host's
//   UI thread), in the order posted. Posting never blocks and is a no-op once
//   the window is gone.
// - A control window is also a visible child window that the host places; it
//   paints through a paint callback and turns mouse input into messages.
// - A drawing target (a window handle, or a device-context handle got from
//   one) accepts frames from any thread; the newest frame wins and is painted
//   on the owner thread. A handle that is gone is ignored.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace pv::window {

using Handle = int32_t;  // 0 is "no window"

// Message numbers as the controls and hosts exchange them.
inline constexpr uint32_t WM_CLOSE = 0x0010;
inline constexpr uint32_t WM_PAINT = 0x000F;
inline constexpr uint32_t WM_ERASEBKGND = 0x0014;
inline constexpr uint32_t WM_TIMER = 0x0113;
inline constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
inline constexpr uint32_t WM_LBUTTONDBLCLK = 0x0203;
inline constexpr uint32_t WM_RBUTTONUP = 0x0205;
inline constexpr uint32_t WM_USER = 0x0400;

// Key-state bits of mouse messages (wParam).
inline constexpr int64_t MK_LBUTTON = 0x1;
inline constexpr int64_t MK_RBUTTON = 0x2;
inline constexpr int64_t MK_SHIFT = 0x4;
inline constexpr int64_t MK_CONTROL = 0x8;

struct Message {
    uint32_t msg = 0;
    int64_t wParam = 0;
    int64_t lParam = 0;
};

// Posts to the window `target` from any thread. False when no such window
// exists (then nothing happens).
bool PostMessage(Handle target, uint32_t msg, int64_t wParam, int64_t lParam);
bool IsWindow(Handle target);

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
};

// OLE colour 0x00BBGGRR.
constexpr uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
}

// Text placement flags for Painter::drawText.
enum TextFlags : unsigned {
    kAlignLeft = 0,
    kAlignCenter = 1,
    kAlignVCenter = 4,
    kSingleLine = 0x20,
};

// What a paint callback draws with; valid only during the callback.
class Painter {
public:
    virtual ~Painter() = default;
    virtual void fillRect(const Rect& r, uint32_t oleColour) = 0;
    // font: family name, height in pixels, weight 100 (thin) to 900 (black).
    virtual void setFont(const std::string& family, int heightPx, int weight) = 0;
    virtual void setTextColour(uint32_t oleColour) = 0;
    virtual void drawText(const Rect& r, const std::string& text, unsigned flags) = 0;
};

// A frame of 32-bit pixels, each 0xFFRRGGBB in a uint32_t (the layout that a
// decoder writes with blue first in memory on little-endian machines).
struct ImageView {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;  // in pixels
};

// A control's own window. Create and destroy it on the owner thread, after
// the host's application object exists.
class ControlWindow {
public:
    using MessageHandler = std::function<bool(const Message&)>;  // true: handled
    using PaintHandler = std::function<void(Painter&, const Rect& bounds)>;

    ControlWindow(MessageHandler onMessage, PaintHandler onPaint);
    ~ControlWindow();
    ControlWindow(const ControlWindow&) = delete;
    ControlWindow& operator=(const ControlWindow&) = delete;

    Handle handle() const;
    // Makes it a child of `parent` (0: a top-level window) with this size,
    // and shows it; a gone parent leaves it hidden. Owner thread.
    void attach(Handle parent, int width, int height);
    // Repaint soon through the paint handler (any thread); frames drawn onto
    // the window itself are dropped, as a full repaint erases them.
    void invalidate();
    // A timer that delivers WM_TIMER with wParam = id every `period` until
    // killed or the window is gone. Setting an id again restarts it. From
    // another thread the change is posted to the owner thread.
    void setTimer(int id, std::chrono::milliseconds period);
    void killTimer(int id);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Device contexts: a DC handle stands for a window's drawing target; a
// window has one DC handle (the same on every call), which dies with the
// window. GetDC(0) is the screen, which ignores frames; GetDC of a gone
// window is 0.
Handle GetDC(Handle window);
// Hands a frame to a drawing target (a control window, a host Panel, or the
// DC of either) from any thread, drawn scaled into `dest` (client
// coordinates) over what the window paints. Copies the pixels; per `dest`
// only the newest frame not yet drawn is kept. False when the target is
// gone, is the screen or a window that takes no frames, or the frame is
// empty or malformed.
bool DrawFrame(Handle target, const ImageView& frame, const Rect& dest);

// Message pumping on the owner thread, for waits that must keep delivering
// (they may nest, as in a message handler that waits). ProcessEvents handles
// what is pending, for at most `maxTime` when that is given.
void ProcessEvents(std::chrono::milliseconds maxTime = std::chrono::milliseconds(0));
// Pumps until pred() is true or the time-out passes; returns pred().
bool PumpUntil(const std::function<bool()>& pred, std::chrono::milliseconds timeout);

}  // namespace pv::window
