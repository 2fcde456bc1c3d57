/*
 * Keeps picture starts and types in a ring of kEntries slots; write_ is the newest entry, -1 when
 * empty.
 */
#include "codec/picture_queue.h"

namespace pv::codec {

int PictureQueue::Count() const {
    if (write_ < 0)
        return 0;
    int w = write_;
    int r = read_;
    if (w >= kEntries)
        w -= kEntries;
    if (r >= kEntries)
        r -= kEntries;
    int count = w - r + 1;
    // The writer has wrapped: r = 3 and w = 1 give -1, so kEntries - 1.
    if (count <= 0)
        count += kEntries;
    return count;
}

void PictureQueue::Restart(std::size_t firstStart) {
    read_ = 0;
    write_ = -1;
    entries_[0] = {firstStart, 0};
}

void PictureQueue::Push(std::size_t start, uint8_t type) {
    write_ = (write_ + 1) % kEntries;
    entries_[write_] = {start, type};
}

}  // namespace pv::codec
