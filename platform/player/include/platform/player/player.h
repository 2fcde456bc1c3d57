// The player of the viewer control, in place of the outside player library:
// one player per open control, with a player window inside the control's own
// window or inside a host window, a drawing buffer that the decoder writes
// pictures straight into, JPEG pictures drawn from bitmaps, an on-screen
// text, captures of the picture shown, motion-detection windows and the
// pan/tilt state.
//
// Threads: the player is made on the thread that owns its windows (the
// user-interface thread); every other call may come from any thread. No call
// paints or touches a window: each records what it asks for and the player
// window, on the owner thread, shows the newest state when it next paints.
// The player may be destroyed on any thread; its window then goes on the
// owner thread. No Qt type appears here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/player/motion_windows.h"
#include "platform/window/window.h"

namespace pv::player {

// Messages the player window posts to its owner control's window.
inline constexpr uint32_t kWmMotionWindowClick = window::WM_USER + 1100;  // wParam: the index
inline constexpr uint32_t kWmPanTiltSteps = window::WM_USER + 1103;       // wParam, lParam: steps

// The pixel format of the drawing buffer, as the codec numbers it: blue,
// green, red per pixel, the bottom line of the picture first.
inline constexpr int kSurfaceFormat = 19;

// Where the player window is and what it shows besides the picture: a copy
// of the player's state, as the window paints it.
struct PlayerView {
    window::Handle parent = 0;  // the control or host window it is inside
    bool visible = false;
    bool fill = true;  // true: as large as its parent; false: width x height
    int width = 0;
    int height = 0;
    bool black = false;  // black until the next picture
    bool osdOn = false;
    std::string osdText;
    int osdX = 0;
    int osdY = 0;
    int loginState = 0;
    MotionWindows motion;
    bool motionValuesShown = false;
    bool panTilt = false;
    int panTiltX = 0;
    int panTiltY = 0;
    bool upsideDown = false;
    bool mirrored = false;
    uint64_t picturesShown = 0;
};

// What a capture reports.
struct CaptureResult {
    int32_t size = 0;  // bytes written to the buffer; 0 when none were
    int32_t width = 0;
    int32_t height = 0;
};

struct PlayerState;

class Player {
public:
    // A player whose window belongs to the control window `owner` (0: no
    // control window; the player window is then a top-level window). Call
    // on the owner thread; the window stays hidden until Init.
    explicit Player(window::Handle owner);
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    // The player window, made inside the owner control and filling it, for
    // pictures of width x height.
    void Init(int width, int height);
    // The same inside the host window, filling it. A host that is gone
    // leaves the window hidden.
    void InitEX(window::Handle host, int width, int height);
    // The player window's handle; it stays the same for the player's life.
    window::Handle GetWindow() const;
    // The pixel format of the drawing buffer.
    int GetVideoMode() const { return kSurfaceFormat; }
    // Bytes per row of the drawing buffer; 0 before Init.
    int GetPitch() const;

    // The drawing buffer of GetPitch() x height bytes for the next picture;
    // null before Init. Only one thread draws.
    uint8_t* BeginDraw();
    // Shows the picture drawn since BeginDraw (show nonzero).
    void EndDraw(int show);
    // Shows a packed 24-bit bitmap (information header and pixels, `size`
    // bytes), clipped to the picture size of Init; anything else is ignored.
    void EndDrawMJPG(const uint8_t* bitmap, std::size_t size);
    // The window goes black until the next picture.
    void ShowBlack();
    // The player window is closed (hidden) and forgets its picture.
    void Close();

    // The on-screen text, drawn over the picture at (x, y).
    void InitOSD(std::string_view text, int x, int y);
    void UpdateOSD(std::string_view text, int x, int y);
    void UninitOSD();
    // The camera's login state, shown beside the on-screen text while it is
    // not 0.
    void UpdateLoginOSD(int loginState);

    // The player window's size, and its host window and size. A host of 0
    // keeps the window where it is; a size of 0 lets it fill its parent.
    void SetImageSize(int width, int height);
    void SetImageSizeEx(window::Handle host, int width, int height);

    // The picture shown now as a BMP file; false when there is none or the
    // file could not be written.
    bool Capture(const std::filesystem::path& file);
    // The picture shown now into `buffer` (at most `capacity` bytes): 24 bits
    // per pixel, rows of width x 3 bytes, bottom line first. Width and height
    // are the picture's also when it does not fit (size is then 0). `flag`
    // is kept for the callers' sake; every capture is the same.
    CaptureResult CaptureEx(uint8_t* buffer, std::size_t capacity, int flag);
    // Copies up to `length` bytes of the last decoded picture (as the drawing
    // buffer holds it); the bytes copied.
    std::size_t GetDecodeBuf(uint8_t* buffer, std::size_t length);
    // The last decoded picture's size; 0 x 0 before the first.
    std::pair<int, int> PictureSize() const;

    // Motion-detection windows (indexes 0 to 15) in picture coordinates.
    // A click on one selects it and posts kWmMotionWindowClick to the owner.
    void MDWindowCreate(int index, std::string_view name);
    void MDWindowCreateByPos(int index, std::string_view name, int x1, int y1, int x2, int y2);
    void MDClose();
    // The motion values of a video packet, shown in the first three windows
    // once OpenMSD switched them on.
    void MDSetPercentage(uint8_t value, const std::array<uint8_t, 3>& values);
    // Shows the motion values; nonzero on success.
    int MDOpenMSD();
    void MDSetMDDName(int index, std::string_view name);
    // The selected window, -1 while none is.
    int MDGetSelMDD() const;
    // The first mdCount windows' rectangles as text (at most 255 characters).
    std::string MDGetMDDRect(int mdCount, int per1, int per2, int per3) const;

    // Pan/tilt: the camera's position mark, the steering switch (while on, a
    // click posts kWmPanTiltSteps with the click's offset from the window's
    // centre in picture pixels), and the picture turned upside down or
    // mirrored.
    void PTSetLocation(int x, int y);
    void PTSet(int status);
    void PTSetUpsideDown(int status);
    void PTSetMirrored(int status);

    // The player's state as the window paints it.
    PlayerView View() const;

private:
    struct WidgetRef;
    // Has the window pick up the newest state on the owner thread.
    void Sync();

    std::shared_ptr<PlayerState> state_;
    std::unique_ptr<WidgetRef> widget_;
    window::Handle window_ = 0;
};

}  // namespace pv::player
