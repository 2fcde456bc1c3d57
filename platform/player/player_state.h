// The state a player shares with its window: what the callers asked for and
// the picture buffers, under one lock. The window takes the newest picture
// and a copy of the rest when it paints, on the owner thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/player/player.h"

namespace pv::player {

// One picture buffer in the drawing-buffer format; its size goes with it, so
// a window still painting an old picture keeps it whole after a new Init.
struct PictureBuffer {
    int width = 0;
    int height = 0;
    int pitch = 0;
    std::vector<uint8_t> bytes;

    PictureBuffer(int w, int h) : width(w), height(h), pitch(w * 3) {
        bytes.assign(static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h), 0);
    }
};

struct PlayerState {
    explicit PlayerState(window::Handle ownerWindow) : owner(ownerWindow) {}

    const window::Handle owner;

    std::mutex mutex;
    PlayerView view;
    // Changes with every new parent or size of the window.
    uint64_t placement = 0;
    // The decoder draws into `back`; a shown picture becomes `ready`; the
    // window paints `front`. A picture is in `ready` while readyFresh.
    std::shared_ptr<PictureBuffer> back, ready, front;
    bool readyFresh = false;
    bool havePicture = false;

    // A request to the window is on its way.
    std::atomic<bool> syncPosted{false};

    // The newest shown picture (with the lock held); null when there is none.
    const PictureBuffer* Newest() const {
        if (!havePicture) {
            return nullptr;
        }
        return readyFresh ? ready.get() : front.get();
    }
};

}  // namespace pv::player
