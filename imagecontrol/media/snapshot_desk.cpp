/*
 * Saves pictures as JPEG files and keeps the one snapshot request that threads pass between them.
 * Leave stores a request and returns its ticket, Take copies it out while it is pending, and
 * Served records the outcome and wakes the threads in Wait. All of the desk's state is read and
 * changed under mutex_.
 */
#include "imagecontrol/media/snapshot_desk.h"

#include "imagecontrol/media/jpeg_writer.h"
#include "imagecontrol/media/picture_resize.h"
#include "pv/fs/atomic_file.h"

namespace pv::imagecontrol::media {

std::optional<Size> CaptureDimensions(int32_t captureSize) {
    switch (captureSize) {
        case 1:
            return Size{160, 120};
        case 2:
            return Size{320, 240};
        case 3:
            return Size{640, 480};
        default:
            return std::nullopt;
    }
}

bool SavePicture(const frames::Picture& picture, int32_t captureSize,
                 const std::filesystem::path& file) {
    if (file.empty()) {
        return false;
    }
    std::string jpeg;
    if (const std::optional<Size> size = CaptureDimensions(captureSize)) {
        const OwnedPicture reduced = ResizePicture(picture, size->width, size->height);
        if (reduced.width == 0) {
            return false;  // nothing to save rather than a wrong picture
        }
        jpeg = EncodeJpeg(reduced.view());
    } else {
        jpeg = EncodeJpeg(picture);
    }
    return !jpeg.empty() && fs::WriteFileAtomically(file, jpeg).ok;
}

uint64_t SnapshotDesk::Leave(std::string file, std::optional<int32_t> captureSize) {
    std::lock_guard lock(mutex_);
    // Going above both numbers keeps Wait from accepting an earlier result: with ticket 4 and
    // lastServed_ 6, the new ticket is 7.
    request_.ticket = std::max(request_.ticket, lastServed_) + 1;
    request_.file = std::move(file);
    if (captureSize) {
        // An unknown code is stored as 0, for which SavePicture keeps the full size. Without a
        // code, a request still pending keeps the size it already had.
        request_.captureSize = CaptureDimensions(*captureSize) ? *captureSize : 0;
    } else if (!pending_) {
        request_.captureSize = 0;
    }
    pending_ = true;
    return request_.ticket;
}

bool SnapshotDesk::pending() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

std::optional<SnapshotDesk::Request> SnapshotDesk::Take() const {
    std::lock_guard lock(mutex_);
    if (!pending_) {
        return std::nullopt;
    }
    return request_;
}

void SnapshotDesk::Served(uint64_t ticket, bool written) {
    {
        std::lock_guard lock(mutex_);
        lastServed_ = std::max(lastServed_, ticket);
        lastWritten_ = written;
        // A request left while this one was being written carries a higher ticket and stays
        // pending.
        if (request_.ticket == ticket) {
            pending_ = false;
            request_.captureSize = 0;
        }
    }
    served_.notify_all();
}

std::optional<bool> SnapshotDesk::Wait(uint64_t ticket, std::chrono::milliseconds bound) {
    std::unique_lock lock(mutex_);
    // A higher served ticket also ends the wait, so a replaced request need not wait out the
    // bound; the result is that of the latest Served call.
    if (!served_.wait_for(lock, bound, [&] { return lastServed_ >= ticket; })) {
        return std::nullopt;
    }
    return lastWritten_;
}

}  // namespace pv::imagecontrol::media
