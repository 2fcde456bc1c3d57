/*
 * Moves elements of two preallocated pools between linked lists, so queuing a frame allocates
 * nothing here. Push fills a free element and links it into the last group, TakeOldest hands it
 * out, and Return puts it back. A group goes back to its pool as soon as its last frame leaves, so
 * queued groups are not empty between calls. A frame that is not returned stays lost to the pool
 * until the next Allocate.
 */
#include "viewercontrol/render/frame_queue.h"

namespace pv::viewercontrol {

void FrameQueue::Allocate() {
    std::lock_guard lock(mutex_);
    freeFrames_.Init();
    freeGroups_.Init();
    groups_.Init();
    inUse_ = nullptr;
    frameBlock_ = std::make_unique<FrameElement[]>(kFrames);
    groupBlock_ = std::make_unique<GroupElement[]>(kGroups);
    for (std::size_t i = 0; i < kFrames; ++i) {
        freeFrames_.PushBack(frameBlock_[i]);
    }
    for (std::size_t i = 0; i < kGroups; ++i) {
        freeGroups_.PushBack(groupBlock_[i]);
    }
}

void FrameQueue::Release() {
    std::lock_guard lock(mutex_);
    while (groups_.Count() > 0) {
        DropOldestGroup();
    }
    // The lists link elements inside the blocks, so they are emptied before the blocks are freed.
    freeFrames_.Init();
    freeGroups_.Init();
    groups_.Init();
    inUse_ = nullptr;
    frameBlock_.reset();
    groupBlock_.reset();
}

bool FrameQueue::Push(const StreamFrameHeader& header, std::shared_ptr<const VideoBody> body) {
    std::lock_guard lock(mutex_);
    // Both pools are checked before anything changes. With ten groups queued, even a frame that
    // would join the last group is refused.
    if (freeGroups_.Count() == 0 || freeFrames_.Count() == 0) {
        return false;
    }
    GroupElement* current = groups_.Last();
    // The first frame into an empty queue opens a group whatever its kind, so a group need not
    // begin with a key frame.
    if (header.frameKind == kKeyFrame || current == nullptr) {
        current = freeGroups_.PopFront();
        current->frames.Init();
        groups_.PushBack(*current);
    }
    // Read before the move below empties the pointer. Each push replaces the mark, so only the
    // latest body carries it.
    inUse_ = body.get();
    FrameElement& frame = *freeFrames_.PopFront();
    frame.bodyLength = header.bodyLength;
    frame.frameKind = header.frameKind;
    frame.codec = header.codec;
    frame.body = std::move(body);
    frame.loginState = header.loginState;
    frame.year = header.year;
    frame.month = header.month;
    frame.day = header.day;
    frame.hour = header.hour;
    frame.minute = header.minute;
    frame.second = header.second;
    current->frames.PushBack(frame);
    return true;
}

void FrameQueue::DropOldestGroup() {
    GroupElement* group = groups_.PopFront();
    while (FrameElement* frame = group->frames.PopFront()) {
        frame->body.reset();
        freeFrames_.PushBack(*frame);
    }
    freeGroups_.PushBack(*group);
}

void FrameQueue::DropGroups(std::size_t keep) {
    std::lock_guard lock(mutex_);
    while (groups_.Count() > keep) {
        DropOldestGroup();
    }
}

void FrameQueue::ReleaseInUse() {
    std::lock_guard lock(mutex_);
    inUse_ = nullptr;
}

FrameQueue::Taken FrameQueue::TakeOldest() {
    std::lock_guard lock(mutex_);
    Taken taken;
    GroupElement* group = groups_.First();
    FrameElement* frame = group != nullptr ? group->frames.First() : nullptr;
    if (frame == nullptr) {
        return taken;
    }
    // With groups of 3, 5 and 2 frames and a key frame at the head, the first two groups go and
    // the third one's first frame is taken. If the head is a later frame of its group, nothing is
    // skipped and that group plays on.
    if (frame->frameKind == kKeyFrame) {
        taken.keyFrame = true;
        for (GroupElement* newer = PacketQueue<GroupElement>::Next(*group);
             newer != nullptr && newer->frames.Count() > 0;
             newer = PacketQueue<GroupElement>::Next(*group)) {
            DropOldestGroup();
            group = newer;
        }
        frame = group->frames.First();
    }
    // The skip above has already happened by now, so kInUse can come back with groups dropped and
    // keyFrame set.
    if (frame->body.get() == inUse_) {
        taken.kind = Taken::kInUse;
        return taken;
    }
    group->frames.PopFront();
    if (group->frames.Count() == 0) {
        groups_.PopFront();
        freeGroups_.PushBack(*group);
    }
    taken.kind = Taken::kFrame;
    taken.frame = frame;
    return taken;
}

void FrameQueue::Return(FrameElement& frame) {
    std::lock_guard lock(mutex_);
    frame.body.reset();
    freeFrames_.PushBack(frame);
}

std::size_t FrameQueue::queuedGroups() const {
    std::lock_guard lock(mutex_);
    return groups_.Count();
}

std::size_t FrameQueue::queuedFrames() const {
    std::lock_guard lock(mutex_);
    std::size_t frames = 0;
    for (const GroupElement* g = groups_.First(); g != nullptr;
         g = PacketQueue<GroupElement>::Next(*g)) {
        frames += g->frames.Count();
    }
    return frames;
}

std::size_t FrameQueue::freeFrames() const {
    std::lock_guard lock(mutex_);
    return freeFrames_.Count();
}

}  // namespace pv::viewercontrol
