// The list that holds frames and audio packets inside the viewer control: an
// intrusive, doubly linked first-in-first-out list. Elements carry their own
// links (they derive from QueueLinks), are allocated in blocks by their
// owners and only move between lists, so no operation allocates or copies,
// and each takes constant time.
//
// The list has no lock of its own: a list that two threads use is guarded by
// its owner's lock for the whole of each operation or group of operations.
#pragma once

#include <cstdint>

namespace pv::viewercontrol {

// The two links every element begins with. An element is in at most one
// list at a time.
struct QueueLinks {
    QueueLinks* next = nullptr;      // the next newer element
    QueueLinks* previous = nullptr;  // the next older element
};

template <typename Element>
class PacketQueue {
public:
    PacketQueue() = default;
    // A list is its elements' links: copying one would make two lists of
    // the same elements.
    PacketQueue(const PacketQueue&) = delete;
    PacketQueue& operator=(const PacketQueue&) = delete;

    // Empty again. The elements it held are forgotten, not released: their
    // owner still has them in its block.
    void Init() {
        first_ = nullptr;
        last_ = nullptr;
        count_ = 0;
    }

    // The oldest and the newest element, not removed; null when empty.
    Element* First() const { return static_cast<Element*>(first_); }
    Element* Last() const { return static_cast<Element*>(last_); }

    // The element becomes the newest.
    void PushBack(Element& element) {
        QueueLinks& links = element;
        links.previous = last_;
        links.next = nullptr;
        if (last_ != nullptr) {
            last_->next = &links;
        } else {
            first_ = &links;
        }
        last_ = &links;
        ++count_;
    }

    // Removes and returns the oldest element; null, with nothing changed,
    // when the list is empty.
    Element* PopFront() {
        QueueLinks* oldest = first_;
        if (oldest == nullptr) {
            return nullptr;
        }
        first_ = oldest->next;
        if (first_ != nullptr) {
            first_->previous = nullptr;
        } else {
            last_ = nullptr;
        }
        oldest->next = nullptr;
        oldest->previous = nullptr;
        --count_;
        return static_cast<Element*>(oldest);
    }

    // The next newer element of one in a list; null for the newest.
    static Element* Next(const Element& element) {
        return static_cast<Element*>(static_cast<const QueueLinks&>(element).next);
    }

    uint32_t Count() const { return count_; }

private:
    QueueLinks* first_ = nullptr;
    QueueLinks* last_ = nullptr;
    uint32_t count_ = 0;
};

}  // namespace pv::viewercontrol
