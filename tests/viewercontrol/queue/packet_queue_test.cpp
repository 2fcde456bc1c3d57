// The intrusive list: order, counts and links as elements move between
// lists without being copied.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "viewercontrol/queue/packet_queue.h"

namespace pv::viewercontrol {
namespace {

struct Packet : QueueLinks {
    int id = 0;
};

// The ids from the oldest to the newest, walked by Next, after checking that
// the count and both ends agree with the links.
std::vector<int> Walk(const PacketQueue<Packet>& list) {
    std::vector<int> ids;
    const Packet* previous = nullptr;
    for (const Packet* p = list.First(); p != nullptr; p = PacketQueue<Packet>::Next(*p)) {
        EXPECT_EQ(p->previous, previous);
        ids.push_back(p->id);
        previous = p;
    }
    EXPECT_EQ(list.Last(), previous);
    EXPECT_EQ(ids.size(), list.Count());
    return ids;
}

TEST(PacketQueue, EmptyListPopsNothingAndStaysEmpty) {
    PacketQueue<Packet> list;
    EXPECT_EQ(list.PopFront(), nullptr);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_EQ(list.Count(), 0U);
}

TEST(PacketQueue, OneElementIsFirstAndLastUntilPopped) {
    PacketQueue<Packet> list;
    Packet p;
    p.id = 7;
    list.PushBack(p);
    EXPECT_EQ(list.First(), &p);
    EXPECT_EQ(list.Last(), &p);
    EXPECT_EQ(list.Count(), 1U);
    EXPECT_EQ(list.PopFront(), &p);
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Last(), nullptr);
    EXPECT_EQ(list.Count(), 0U);
    EXPECT_EQ(p.next, nullptr);
    EXPECT_EQ(p.previous, nullptr);
}

TEST(PacketQueue, ElementsComeOutInTheOrderTheyWentIn) {
    std::array<Packet, 3> block;
    PacketQueue<Packet> list;
    for (int i = 0; i < 3; ++i) {
        block[static_cast<std::size_t>(i)].id = i + 1;
        list.PushBack(block[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(Walk(list), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(list.PopFront()->id, 1);
    EXPECT_EQ(Walk(list), (std::vector<int>{2, 3}));
    EXPECT_EQ(list.PopFront()->id, 2);
    EXPECT_EQ(list.PopFront()->id, 3);
    EXPECT_EQ(list.PopFront(), nullptr);
}

TEST(PacketQueue, ElementsMoveBetweenListsOfOneBlock) {
    // A pool and a queue as an owner uses them: the block never changes, the
    // elements only move.
    std::array<Packet, 4> block;
    PacketQueue<Packet> pool;
    PacketQueue<Packet> queue;
    for (std::size_t i = 0; i < block.size(); ++i) {
        block[i].id = static_cast<int>(i);
        pool.PushBack(block[i]);
    }
    queue.PushBack(*pool.PopFront());
    queue.PushBack(*pool.PopFront());
    pool.PushBack(*queue.PopFront());
    EXPECT_EQ(Walk(pool), (std::vector<int>{2, 3, 0}));
    EXPECT_EQ(Walk(queue), (std::vector<int>{1}));

    // Init forgets the elements without touching them.
    pool.Init();
    EXPECT_EQ(pool.Count(), 0U);
    EXPECT_EQ(pool.First(), nullptr);
    EXPECT_EQ(Walk(queue), (std::vector<int>{1}));
}

}  // namespace
}  // namespace pv::viewercontrol
