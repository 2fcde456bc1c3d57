// A list of owned texts in the order they were added. Copying a list copies
// every text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv::mail {

class StringList {
public:
    // Appends a copy of the text; 1.
    int Add(std::string_view text);
    // Removes every entry; 1.
    int Clear();
    size_t Count() const { return entries_.size(); }
    // The entry's text, or nullopt past the end.
    std::optional<std::string_view> Get(size_t index) const;
    // 1 when an entry was removed, 0 when there is none at that index.
    int Remove(size_t index);

    struct PartFound {
        std::string_view entry;
        size_t offset;  // where the text starts inside the entry
    };
    // The first entry that contains the text (case-sensitive).
    std::optional<PartFound> FindPart(std::string_view text) const;
    // 1 when an entry equals the text exactly (case-sensitive), else 0.
    int Contains(std::string_view text) const;

    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<std::string> entries_;
};

}  // namespace pv::mail
