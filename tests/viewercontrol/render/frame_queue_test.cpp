// The renderer's frame queue: groups of pictures, the pools' limits and the
// refusal they cause, the drop of old groups, and what the decode thread
// takes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "viewercontrol/render/frame_queue.h"

namespace pv::viewercontrol {
namespace {

StreamFrameHeader Header(uint8_t frameKind, uint32_t sequence = 0) {
    StreamFrameHeader h;
    h.frameKind = frameKind;
    h.sequence = sequence;
    h.bodyLength = 4;
    return h;
}

std::shared_ptr<const VideoBody> Body(uint8_t tag) {
    auto body = std::make_shared<VideoBody>(4);
    body->writable()[0] = tag;
    return body;
}

// Pushes frames of the kinds given (0 key, 1 other), tagging each body with
// its position; then releases the in-use mark.
void PushAll(FrameQueue& q, const std::vector<uint8_t>& kinds) {
    uint8_t tag = 0;
    for (uint8_t kind : kinds) {
        ASSERT_TRUE(q.Push(Header(kind), Body(tag++)));
    }
    q.ReleaseInUse();
}

// Takes every frame the decode thread would, returning each; their tags.
std::vector<int> TakeAll(FrameQueue& q) {
    std::vector<int> tags;
    for (;;) {
        FrameQueue::Taken t = q.TakeOldest();
        if (t.kind != FrameQueue::Taken::kFrame) {
            break;
        }
        tags.push_back(t.frame->body->data()[0]);
        q.Return(*t.frame);
    }
    return tags;
}

TEST(FrameQueue, GroupsStartAtKeyFramesOrWhenTheQueueIsEmpty) {
    FrameQueue q;
    q.Allocate();
    PushAll(q, {1, 1, 0, 1, 1, 0, 1});
    EXPECT_EQ(q.queuedGroups(), 3U);  // the first group starts with a non-key frame
    EXPECT_EQ(q.queuedFrames(), 7U);
    EXPECT_EQ(q.freeFrames(), FrameQueue::kFrames - 7);
}

TEST(FrameQueue, DecoderSkipsToTheNewestGroupAtAKeyFrame) {
    FrameQueue q;
    q.Allocate();
    // Tags: 0 1 | 2 3 4 | 5 6 | 7
    PushAll(q, {0, 1, 0, 1, 1, 0, 1, 0});
    // The oldest frame is a key frame and newer groups hold frames: all but
    // the newest group go, so the picture shown stays close to live.
    FrameQueue::Taken t = q.TakeOldest();
    ASSERT_EQ(t.kind, FrameQueue::Taken::kFrame);
    EXPECT_TRUE(t.keyFrame);
    EXPECT_EQ(t.frame->body->data()[0], 7);
    q.Return(*t.frame);
    EXPECT_EQ(q.queuedGroups(), 0U);
    EXPECT_EQ(q.freeFrames(), FrameQueue::kFrames);

    // Within a group the frames come one by one, oldest first.
    PushAll(q, {0, 1, 1});
    EXPECT_EQ(TakeAll(q), (std::vector<int>{0, 1, 2}));
}

TEST(FrameQueue, FrameInUseIsNotTakenUntilReleased) {
    FrameQueue q;
    q.Allocate();
    ASSERT_TRUE(q.Push(Header(0), Body(9)));
    EXPECT_EQ(q.TakeOldest().kind, FrameQueue::Taken::kInUse);
    EXPECT_EQ(q.queuedFrames(), 1U);
    q.ReleaseInUse();
    EXPECT_EQ(TakeAll(q), (std::vector<int>{9}));
}

TEST(FrameQueue, ElevenKeyFramesWithoutDecodingAreRefusedUntilOldGroupsGo) {
    FrameQueue q;
    q.Allocate();
    for (uint32_t i = 0; i < FrameQueue::kGroups; ++i) {
        ASSERT_TRUE(q.Push(Header(0, i), Body(static_cast<uint8_t>(i))));
    }
    // No group left for the eleventh key frame; and with no group left, not
    // even a frame of the current group is taken.
    EXPECT_FALSE(q.Push(Header(0, 10), Body(10)));
    EXPECT_FALSE(q.Push(Header(1, 10), Body(10)));
    // The parser keeps the two newest groups and pushes again.
    q.DropGroups(2);
    EXPECT_EQ(q.queuedGroups(), 2U);
    EXPECT_TRUE(q.Push(Header(0, 10), Body(10)));
    q.ReleaseInUse();
    EXPECT_EQ(q.queuedGroups(), 3U);
}

TEST(FrameQueue, ThreeHundredFramesFillThePool) {
    FrameQueue q;
    q.Allocate();
    ASSERT_TRUE(q.Push(Header(0), Body(0)));
    for (std::size_t i = 1; i < FrameQueue::kFrames; ++i) {
        ASSERT_TRUE(q.Push(Header(1), Body(1)));
    }
    EXPECT_FALSE(q.Push(Header(1), Body(1)));
    EXPECT_EQ(q.freeFrames(), 0U);
    q.DropGroups(0);
    EXPECT_EQ(q.freeFrames(), FrameQueue::kFrames);
    EXPECT_EQ(q.queuedGroups(), 0U);
}

TEST(FrameQueue, DroppedAndReleasedFramesLetTheirBodiesGo) {
    FrameQueue q;
    q.Allocate();
    std::weak_ptr<const VideoBody> dropped;
    {
        auto body = Body(1);
        dropped = body;
        ASSERT_TRUE(q.Push(Header(0), std::move(body)));
    }
    q.ReleaseInUse();
    EXPECT_FALSE(dropped.expired());
    q.DropGroups(0);
    EXPECT_TRUE(dropped.expired());

    std::weak_ptr<const VideoBody> released;
    {
        auto body = Body(2);
        released = body;
        ASSERT_TRUE(q.Push(Header(0), std::move(body)));
    }
    q.Release();
    EXPECT_TRUE(released.expired());
    // Without pools every push is refused until the next start.
    EXPECT_FALSE(q.Push(Header(0), Body(3)));
}

}  // namespace
}  // namespace pv::viewercontrol
