/*
 * Maps integer handles to widgets, event receivers and drawing surfaces, so that other threads can
 * reach a window without holding a pointer to it. One mutex guards the table, and each surface has
 * its own for the frames that pass to the owner thread. Windows, device contexts and the screen
 * draw their handles from one sequence; posting and surface lookup follow a device context to its
 * window.
 */
#include "handle_table.h"

#include <QCoreApplication>
#include <QEvent>

#include <limits>
#include <utility>

namespace pv::window::detail {

void Surface::put(Frame frame) {
    std::lock_guard lock(mutex);
    for (Frame& f : pending) {
        if (f.dest == frame.dest) {
            f = std::move(frame);  // the newest frame for this place wins
            return;
        }
    }
    // With 16 places already waiting, a frame for a 17th pushes out the oldest, so the list stays
    // bounded when the owner thread falls behind.
    if (pending.size() >= kMaxPending) {
        pending.erase(pending.begin());
    }
    pending.push_back(std::move(frame));
}

std::vector<Surface::Frame> Surface::take() {
    std::lock_guard lock(mutex);
    // Lowered under the same lock that empties the list, so no put can fall between the two.
    repaintPosted = false;
    return std::exchange(pending, {});
}

QImage Surface::pictureFor(QSize size) {
    {
        std::lock_guard lock(mutex);
        if (spare.size() == size) {
            QImage picture = std::move(spare);
            spare = QImage();
            // If another QImage still shares these pixels, writing to them would force a deep
            // copy, so the spare is given up and a new picture made.
            if (picture.isDetached()) {
                return picture;
            }
        }
    }
    return QImage(size, QImage::Format_RGB32);
}

void Surface::recycle(QImage picture) {
    // pictureFor compares only the size, so a spare in another format would be handed out as if it
    // were RGB32.
    if (picture.format() != QImage::Format_RGB32) {
        return;
    }
    std::lock_guard lock(mutex);
    spare = std::move(picture);
}

HandleTable& HandleTable::instance() {
    // One table per process, like the window system's; it outlives every
    // window because windows need the application object, which ends first.
    static HandleTable table;
    return table;
}

Handle HandleTable::allocate() {
    // Counting up makes a handle come back only after about 2^31 windows.
    for (;;) {
        Handle h = next_;
        // Wrapping by hand avoids signed overflow and keeps 0, the "no window" value, out of the
        // sequence.
        next_ = next_ == std::numeric_limits<Handle>::max() ? 0x100 : next_ + 1;
        if (!entries_.contains(h)) {
            return h;
        }
    }
}

Handle HandleTable::addWindow(QObject* receiver, QWidget* widget,
                              std::shared_ptr<Surface> surface) {
    std::lock_guard lock(mutex_);
    Handle h = allocate();
    Entry e;
    e.kind = EntryKind::Window;
    e.receiver = receiver;
    e.widget = widget;
    e.surface = std::move(surface);
    entries_.emplace(h, std::move(e));
    return h;
}

void HandleTable::remove(Handle window) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(window);
    if (it == entries_.end() || it->second.kind != EntryKind::Window) {
        return;
    }
    if (it->second.dc != 0) {
        entries_.erase(it->second.dc);
    }
    entries_.erase(it);
}

// The result points into the map, so it is good only while the caller holds mutex_. The screen's
// entry gives null, which is why it takes neither posts nor frames.
const Entry* HandleTable::windowOf(Handle target) const {
    auto it = entries_.find(target);
    if (it == entries_.end()) {
        return nullptr;
    }
    if (it->second.kind == EntryKind::DeviceContext) {
        it = entries_.find(it->second.window);
        if (it == entries_.end()) {
            return nullptr;
        }
    }
    return it->second.kind == EntryKind::Window ? &it->second : nullptr;
}

bool HandleTable::post(Handle target, std::unique_ptr<QEvent> event) {
    std::lock_guard lock(mutex_);
    const Entry* e = windowOf(target);
    if (e == nullptr || e->receiver == nullptr) {
        return false;
    }
    // Under the lock: the receiver cannot leave the table (and so cannot be
    // destroyed) before the event is queued; once queued, its destruction
    // drops the event with it.
    QCoreApplication::postEvent(e->receiver, event.release());
    return true;
}

bool HandleTable::isWindow(Handle target) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(target);
    return it != entries_.end() && it->second.kind == EntryKind::Window;
}

QWidget* HandleTable::widget(Handle window) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(window);
    if (it == entries_.end() || it->second.kind != EntryKind::Window) {
        return nullptr;
    }
    return it->second.widget;
}

// The shared pointer is copied under the lock, so the surface stays alive for the caller even if
// the window is removed right afterwards.
std::shared_ptr<Surface> HandleTable::surface(Handle target) {
    std::lock_guard lock(mutex_);
    const Entry* e = windowOf(target);
    return e != nullptr ? e->surface : nullptr;
}

Handle HandleTable::deviceContext(Handle window) {
    std::lock_guard lock(mutex_);
    if (window == 0) {
        if (screen_ == 0) {
            screen_ = allocate();
            Entry e;
            e.kind = EntryKind::Screen;
            entries_.emplace(screen_, std::move(e));
        }
        return screen_;
    }
    auto it = entries_.find(window);
    if (it == entries_.end()) {
        return 0;
    }
    if (it->second.kind != EntryKind::Window) {
        return window;  // already a device context
    }
    // For window 0x100 with 0x101 next in the sequence, the first request adds entry 0x101 and
    // records it in the window's entry; later requests return 0x101 again.
    if (it->second.dc == 0) {
        Handle dc = allocate();
        Entry e;
        e.kind = EntryKind::DeviceContext;
        e.window = window;
        entries_.emplace(dc, std::move(e));
        entries_[window].dc = dc;  // `it` may be invalid after the insertion
    }
    return entries_[window].dc;
}

}  // namespace pv::window::detail
