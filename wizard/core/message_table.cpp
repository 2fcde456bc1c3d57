/*
 * Keeps numbered texts in an array where entry 1 sits at position 0; an index outside 1 to kCount
 * reads as a shared empty text and is dropped on writing, so callers need no check.
 */
#include "wizard/core/message_table.h"

namespace pv::wizard {

namespace {

const std::string kEmpty;

bool InRange(int index) {
    return index >= 1 && index <= MessageTable::kCount;
}

}  // namespace

const std::string& MessageTable::Msg(int index) const {
    return InRange(index) ? texts_[static_cast<std::size_t>(index - 1)] : kEmpty;
}

void MessageTable::Set(int index, std::string text) {
    if (InRange(index)) {
        texts_[static_cast<std::size_t>(index - 1)] = std::move(text);
    }
}

void MessageTable::Clear() {
    texts_.fill({});
}

std::string MessageTable::Joined(int first, int second) const {
    return Msg(first) + "\r\n" + Msg(second);
}

}  // namespace pv::wizard
