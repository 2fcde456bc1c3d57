// The process's table of window handles: which object receives the messages
// posted to a handle, which widget it stands for and which drawing surface
// takes its frames. Any thread may look a handle up and post to it; entries
// are added and removed on the owner thread, and an entry is removed before
// its object is destroyed, so a post never reaches freed memory.
#pragma once

#include <QImage>
#include <QRect>

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/window/window.h"

class QEvent;
class QObject;
class QWidget;

namespace pv::window::detail {

// Frames handed to a window from any thread, waiting for the owner thread.
// Per destination rectangle only the newest frame waits.
struct Surface {
    struct Frame {
        QImage image;
        QRect dest;
    };
    static constexpr size_t kMaxPending = 16;

    std::mutex mutex;
    std::vector<Frame> pending;
    std::atomic<bool> repaintPosted{false};
    QImage spare;  // a drawn frame's picture, kept for the next frame's pixels

    void put(Frame frame);
    std::vector<Frame> take();
    // A picture of `size` in 32-bit RGB to fill: the spare when it fits and
    // nobody else holds it, else a new one (null when out of memory).
    QImage pictureFor(QSize size);
    // Keeps a picture that was drawn for the next pictureFor.
    void recycle(QImage picture);
};

enum class EntryKind { Window, DeviceContext, Screen };

struct Entry {
    EntryKind kind = EntryKind::Window;
    QObject* receiver = nullptr;       // window: where posted events go
    QWidget* widget = nullptr;         // window: the widget it stands for
    std::shared_ptr<Surface> surface;  // window: frames, if it draws them
    Handle window = 0;                 // device context: its window
    Handle dc = 0;                     // window: its device context, once asked for
};

class HandleTable {
public:
    static HandleTable& instance();

    Handle addWindow(QObject* receiver, QWidget* widget, std::shared_ptr<Surface> surface);
    // Removes a window and its device context. Call before the receiver dies.
    void remove(Handle window);

    // Posts `event` to the receiver of `target` (a device context posts to its
    // window). False, and the event is dropped, when there is no such window.
    bool post(Handle target, std::unique_ptr<QEvent> event);
    bool isWindow(Handle target);
    // Owner thread only: the widget of a window handle, or null.
    QWidget* widget(Handle window);
    // The surface behind a window or device-context handle, or null.
    std::shared_ptr<Surface> surface(Handle target);
    // The device context of a window (made on first use); 0 for none. 0
    // gives the screen's context.
    Handle deviceContext(Handle window);

private:
    Handle allocate();                           // with mutex_ held
    const Entry* windowOf(Handle target) const;  // with mutex_ held

    std::mutex mutex_;
    std::unordered_map<Handle, Entry> entries_;
    Handle next_ = 0x100;
    Handle screen_ = 0;
};

}  // namespace pv::window::detail
