/*
 * Keeps named rectangles in a list whose order is the order of creation. Both ways of making a
 * window end in Put, which holds the list to one window per index; hit tests walk it from the end,
 * and the text output sorts pointers, leaving the list itself alone. Nothing here locks, so
 * callers on several threads must.
 */
#include "platform/player/motion_windows.h"

#include <algorithm>

namespace pv::player {

namespace {

bool ValidIndex(int index) {
    return index >= 0 && index < MotionWindows::kMaxWindows;
}

}  // namespace

void MotionWindows::Put(MotionWindow window) {
    // A replaced window moves to the end of the list, so it also becomes the topmost one for
    // HitTest.
    std::erase_if(windows_, [&](const MotionWindow& w) { return w.index == window.index; });
    windows_.push_back(std::move(window));
}

void MotionWindows::Create(int index, std::string_view name, int pictureWidth, int pictureHeight) {
    if (!ValidIndex(index)) {
        return;
    }
    // For a 352x288 picture, index 5 gives the rectangle 88,72 to 176,144. The minimum of 1 keeps
    // the rectangle from being empty while the picture size is 0.
    const int width = std::max(pictureWidth / 4, 1);
    const int height = std::max(pictureHeight / 4, 1);
    const int x = (index % 4) * width;
    const int y = (index / 4) * height;
    Put({index, std::string(name), x, y, x + width, y + height});
}

void MotionWindows::CreateAt(int index, std::string_view name, int x1, int y1, int x2, int y2) {
    if (!ValidIndex(index) || x1 == x2 || y1 == y2) {
        return;
    }
    Put({index, std::string(name), std::min(x1, x2), std::min(y1, y2), std::max(x1, x2),
         std::max(y1, y2)});
}

void MotionWindows::CloseAll() {
    windows_.clear();
    selected_ = -1;
}

bool MotionWindows::SetName(int index, std::string_view name) {
    for (MotionWindow& w : windows_) {
        if (w.index == index) {
            w.name = std::string(name);
            return true;
        }
    }
    return false;
}

std::optional<int> MotionWindows::HitTest(int x, int y) const {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
        if (x >= it->x1 && x < it->x2 && y >= it->y1 && y < it->y2) {
            return it->index;
        }
    }
    return std::nullopt;
}

std::string MotionWindows::RectText(int count, int per1, int per2, int per3) const {
    std::vector<const MotionWindow*> ordered;
    for (const MotionWindow& w : windows_) {
        ordered.push_back(&w);
    }
    std::sort(ordered.begin(), ordered.end(),
              [](const MotionWindow* a, const MotionWindow* b) { return a->index < b->index; });
    const int percentages[3] = {per1, per2, per3};
    std::string text;
    for (int i = 0; i < count && i < static_cast<int>(ordered.size()); ++i) {
        const MotionWindow& w = *ordered[static_cast<std::size_t>(i)];
        // The percentage goes by index, not by place in the text: if only windows 1 and 5 exist,
        // their entries end in per2 and 0.
        const int per = w.index < 3 ? percentages[w.index] : 0;
        std::string entry = (text.empty() ? "" : ";") + std::to_string(w.x1) + "," +
                            std::to_string(w.y1) + "," + std::to_string(w.x2) + "," +
                            std::to_string(w.y2) + "," + std::to_string(per);
        // With 240 characters so far, an entry of 16 would make 256 and leave no room for the
        // terminating zero.
        if (text.size() + entry.size() >= kRectTextBuffer) {
            break;
        }
        text += entry;
    }
    return text;
}

void MotionWindows::SetPercentage(uint8_t value, const std::array<uint8_t, 3>& values) {
    value_ = value;
    values_ = values;
}

}  // namespace pv::player
