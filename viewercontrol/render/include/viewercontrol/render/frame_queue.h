// The renderer's frame queue: video frames waiting for the decode thread,
// kept in groups of pictures (a group starts with a key frame and holds the
// frames up to the next one), with fixed pools of 300 frame elements and 10
// group elements allocated once per start. The receive thread pushes and
// drops groups, the decode thread takes the oldest frame; one lock guards
// the three lists and the body marked in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

#include "viewercontrol/protocol/stream_packet.h"
#include "viewercontrol/protocol/video_body.h"
#include "viewercontrol/queue/packet_queue.h"

namespace pv::viewercontrol {

// One queued video frame: what the decode thread needs of its header, and
// its body, which the element owns while it is queued.
struct FrameElement : QueueLinks {
    uint32_t bodyLength = 0;
    uint8_t frameKind = 0;  // 0 key frame
    uint8_t codec = 0;      // 0 MPEG-4, other JPEG
    std::shared_ptr<const VideoBody> body;
    uint8_t loginState = 0;
    uint16_t year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

struct GroupElement : QueueLinks {
    PacketQueue<FrameElement> frames;
};

class FrameQueue {
public:
    static constexpr std::size_t kFrames = 300;
    static constexpr std::size_t kGroups = 10;

    FrameQueue() = default;
    FrameQueue(const FrameQueue&) = delete;
    FrameQueue& operator=(const FrameQueue&) = delete;

    // Fresh pools, nothing queued.
    void Allocate();
    // Every queued frame's body released and both pools gone: pushes are
    // refused until the next Allocate. No frame may be taken out meanwhile.
    void Release();

    // Queues a frame (receive thread). Refused while either pool is empty.
    // The body stays marked in use until ReleaseInUse.
    bool Push(const StreamFrameHeader& header, std::shared_ptr<const VideoBody> body);
    // Drops the oldest groups, their frames' bodies released, until at most
    // `keep` are queued.
    void DropGroups(std::size_t keep);
    void ReleaseInUse();

    // What the decode thread found at the head of the queue.
    struct Taken {
        enum Kind { kNothing, kInUse, kFrame } kind = kNothing;
        FrameElement* frame = nullptr;  // kFrame: out of every list until Return
        // The frame starts a group: the groups before the newest were dropped.
        bool keyFrame = false;
    };
    // The oldest frame, removed from its group (and the group from the queue
    // when that was its last frame). When the oldest frame is a key frame,
    // every group but the newest is dropped first, so the pictures shown stay
    // close to live. A frame whose body is in use is left where it is.
    Taken TakeOldest();
    // A taken frame back to the pool, its body released.
    void Return(FrameElement& frame);

    // Counts for tests.
    std::size_t queuedGroups() const;
    std::size_t queuedFrames() const;
    std::size_t freeFrames() const;

private:
    // With the lock held.
    void DropOldestGroup();

    mutable std::mutex mutex_;
    // The pools' blocks, allocated once per start; elements only move
    // between the lists.
    std::unique_ptr<FrameElement[]> frameBlock_;
    std::unique_ptr<GroupElement[]> groupBlock_;
    PacketQueue<FrameElement> freeFrames_;
    PacketQueue<GroupElement> freeGroups_;
    PacketQueue<GroupElement> groups_;
    const VideoBody* inUse_ = nullptr;
};

}  // namespace pv::viewercontrol
