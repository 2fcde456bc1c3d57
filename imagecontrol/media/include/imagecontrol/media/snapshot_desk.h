// Snapshots and captures: the host leaves a request (a file name and, for a
// capture, a reduced size); the next frame that reaches the end of the
// pipeline serves it on the acquisition thread by writing the picture as a
// JPEG file of quality 100. The host may wait for the request to be served
// and learns whether the file was written.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

#include "imagecontrol/frames/frame_stages.h"

namespace pv::imagecontrol::media {

// The size of a capture by its code: 1 is 160 x 120, 2 is 320 x 240, 3 is
// 640 x 480; any other code keeps the picture's own size (nullopt).
struct Size {
    int width = 0;
    int height = 0;
};
std::optional<Size> CaptureDimensions(int32_t captureSize);

// Writes `picture` (resized for a capture code 1 to 3) as a JPEG file of
// quality 100, replacing the file as one step; true when the file was
// written whole.
bool SavePicture(const frames::Picture& picture, int32_t captureSize,
                 const std::filesystem::path& file);

class SnapshotDesk {
public:
    // The request a frame is to serve.
    struct Request {
        uint64_t ticket = 0;
        std::string file;
        int32_t captureSize = 0;
    };

    // Leaves a request, replacing a pending one, and returns its ticket.
    // Without a capture size (a snapshot) the pending capture size stays.
    uint64_t Leave(std::string file, std::optional<int32_t> captureSize);

    // A request waits for a frame.
    bool pending() const;

    // The pending request, if any, for the acquisition thread to serve.
    std::optional<Request> Take() const;
    // The request `ticket` was served (the file written or not): clears it
    // unless a newer one has replaced it meanwhile, and wakes the waiters.
    void Served(uint64_t ticket, bool written);

    // Waits until request `ticket`, or one that replaced it, was served:
    // whether its file was written, or nullopt when `bound` passed first
    // (the request then stays for the next frame).
    std::optional<bool> Wait(uint64_t ticket, std::chrono::milliseconds bound);

private:
    mutable std::mutex mutex_;
    std::condition_variable served_;
    Request request_;
    bool pending_ = false;
    uint64_t lastServed_ = 0;
    bool lastWritten_ = false;
};

}  // namespace pv::imagecontrol::media
