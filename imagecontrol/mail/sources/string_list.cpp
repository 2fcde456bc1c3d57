/*
 * Keeps strings in the order they were added, duplicates included, and looks them up by zero-based
 * index, by whole text or by part.
 */
#include "imagecontrol/mail/string_list.h"

#include <algorithm>

namespace pv::mail {

int StringList::Add(std::string_view text) {
    entries_.emplace_back(text);
    return 1;
}

int StringList::Clear() {
    entries_.clear();
    return 1;
}

std::optional<std::string_view> StringList::Get(size_t index) const {
    if (index >= entries_.size()) {
        return std::nullopt;
    }
    // The view borrows the stored characters, so a later change to the list can leave it dangling.
    return entries_[index];
}

int StringList::Remove(size_t index) {
    if (index >= entries_.size()) {
        return 0;
    }
    // Entries behind the removed one move down by one index.
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index));
    return 1;
}

// The first matching entry in list order wins; an empty text matches the first entry at 0.
std::optional<StringList::PartFound> StringList::FindPart(std::string_view text) const {
    for (const std::string& entry : entries_) {
        const size_t at = entry.find(text);
        if (at != std::string::npos) {
            return PartFound{entry, at};
        }
    }
    return std::nullopt;
}

int StringList::Contains(std::string_view text) const {
    return std::find(entries_.begin(), entries_.end(), text) != entries_.end() ? 1 : 0;
}

}  // namespace pv::mail
