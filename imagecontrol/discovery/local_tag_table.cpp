/*
 * Keeps a fixed number of local tags that can be read and written either as bytes or as dotted
 * decimal text. Reads and writes of the entries take the mutex, and an index outside the table is
 * ignored on writing.
 */
#include "imagecontrol/discovery/local_tag_table.h"

#include <algorithm>

namespace pv::discovery {

namespace {

bool InTable(int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < LocalTagTable::kEntries;
}

}  // namespace

LocalTag LocalTagTable::Entry(std::size_t index) const {
    LocalTag tag{};
    if (index < kEntries) {
        std::lock_guard lock(mutex_);
        std::copy_n(entries_[index].begin(), kLocalTagSize, tag.begin());
    }
    return tag;
}

void LocalTagTable::SetEntry(std::size_t index, const LocalTag& tag) {
    if (index < kEntries) {
        std::lock_guard lock(mutex_);
        std::copy(tag.begin(), tag.end(), entries_[index].begin());
    }
}

// The index is tested here because Entry answers a bad one with a zero tag, which would print like
// a real entry. The text is built from a copy, after the lock is released.
std::string LocalTagTable::EntryText(int32_t index) const {
    if (!InTable(index)) {
        return {};
    }
    const LocalTag tag = Entry(static_cast<std::size_t>(index));
    std::string text = std::to_string(tag[0]);
    for (std::size_t i = 1; i < tag.size(); ++i) {
        text += '.' + std::to_string(tag[i]);
    }
    return text;
}

void LocalTagTable::SetEntryText(int32_t index, std::string_view text) {
    if (!InTable(index)) {
        return;
    }
    std::lock_guard lock(mutex_);
    auto& entry = entries_[static_cast<std::size_t>(index)];
    // Empty text zeroes the first byte and leaves the others as they were.
    if (text.empty()) {
        entry[0] = 0;
        return;
    }
    // Parts the text does not supply stay 0, and a part above 255 wraps: "300" is stored as 44.
    LocalTag tag{};
    const std::vector<std::string_view> pieces = DottedPieces(text, tag.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        tag[i] =
            static_cast<uint8_t>(LeadingDecimal(pieces[i], [](unsigned v) { return v % 256; }));
    }
    std::copy(tag.begin(), tag.end(), entry.begin());
}

}  // namespace pv::discovery
