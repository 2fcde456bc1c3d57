// The player's motion-detection windows: named rectangles over the picture,
// in picture coordinates, that the operator selects with a click and whose
// rectangles the host reads back as text. Pure logic, no window: the player
// window draws them and hit-tests clicks through this class.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv::player {

struct MotionWindow {
    int index = 0;
    std::string name;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // picture coordinates, x1 < x2, y1 < y2
};

class MotionWindows {
public:
    // Windows are numbered 0 to 15; other indexes are ignored.
    static constexpr int kMaxWindows = 16;
    // The text of the rectangles fits a buffer of this many bytes with its
    // terminating zero.
    static constexpr std::size_t kRectTextBuffer = 256;

    // A window at its default place: a quarter of the picture's width and
    // height, in a four by four grid by index. An existing window of the
    // index is replaced.
    void Create(int index, std::string_view name, int pictureWidth, int pictureHeight);
    // A window at the given corners (in any order); an empty rectangle makes
    // none.
    void CreateAt(int index, std::string_view name, int x1, int y1, int x2, int y2);
    void CloseAll();
    // False when no window has the index.
    bool SetName(int index, std::string_view name);

    // The window under a point of the picture, the one made last on top.
    std::optional<int> HitTest(int x, int y) const;
    void Select(int index) { selected_ = index; }
    // The selected window's index, -1 while none is.
    int Selected() const { return selected_; }

    // "x1,y1,x2,y2,p" for each of the first `count` windows in index order,
    // joined by ";", p the given percentage of windows 0 to 2 (0 for the
    // others); whole entries only, at most 255 characters.
    std::string RectText(int count, int per1, int per2, int per3) const;

    // The motion values of the last video packet.
    void SetPercentage(uint8_t value, const std::array<uint8_t, 3>& values);
    uint8_t value() const { return value_; }
    const std::array<uint8_t, 3>& values() const { return values_; }

    // In creation order.
    const std::vector<MotionWindow>& windows() const { return windows_; }

private:
    void Put(MotionWindow window);

    std::vector<MotionWindow> windows_;
    int selected_ = -1;
    uint8_t value_ = 0;
    std::array<uint8_t, 3> values_{};
};

}  // namespace pv::player
