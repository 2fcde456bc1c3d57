/*
 * Keeps a camera's configuration as an ordered list in which a section header governs the items
 * behind it up to the next header. Split fills the list, the lookups and setters walk it from the
 * front, and Join writes out only the headers and what was changed. The list and the count are
 * separate: a host may set the count above or below the list's length, and the walks follow the
 * count. Split, and an append by SetInSection, bring the two back together.
 */
#include "imagecontrol/http/parameter_table.h"

#include <algorithm>

#include "imagecontrol/http/http_request.h"
#include "pv/base/byte_reader.h"

namespace pv::http {
namespace {

std::string Field(std::string_view text) {
    return std::string(text.substr(0, ParameterTable::kFieldChars));
}

// Stands in for the slots between the list's end and a larger count. It is static, so slot() can
// hand out a reference to it, and it must stay empty because all tables share it.
const ParameterItem kEmptySlot{};

}  // namespace

void ParameterTable::Clear() {
    items_.clear();
    count_ = 0;
}

// Only the count changes, not the list. A lower count hides items from the lookups without
// removing them, and a higher one exposes empty slots.
void ParameterTable::setCount(int count) {
    count_ = std::clamp(count, 0, static_cast<int>(kSlots));
}

const ParameterItem& ParameterTable::slot(size_t index) const {
    return index < items_.size() ? items_[index] : kEmptySlot;
}

size_t ParameterTable::scanned() const {
    return std::min(static_cast<size_t>(std::max(count_, 0)), kSlots);
}

// Names and values are cut here, so no caller can store an overlong one. The count is left alone;
// callers update it after appending.
bool ParameterTable::Append(ParameterItem item) {
    if (items_.size() >= kSlots) {
        return false;
    }
    item.name = Field(item.name);
    item.value = Field(item.value);
    items_.push_back(std::move(item));
    return true;
}

// A piece that begins with '[' is a section header (its whole text is the
// name); any other piece is name=value split at the first '='. A piece
// without '=' carries nothing and adds no item, and neither does a final
// section header (the text behind the last separator).
void ParameterTable::AddPiece(std::string_view piece, bool last) {
    // The bracket is tested before the '=', so "[a=b]" is a header and not a pair.
    if (piece.starts_with('[')) {
        if (!last) {
            Append({std::string(piece), "", kParameterSection});
        }
        return;
    }
    size_t eq = piece.find('=');
    if (eq == std::string_view::npos) {
        return;
    }
    // With "a=b=c" the name is "a" and the value "b=c". When the table is full the item is dropped
    // without a report.
    Append(
        {std::string(piece.substr(0, eq)), std::string(piece.substr(eq + 1)), kParameterUnchanged});
}

void ParameterTable::Split(std::string_view text, std::string_view separator) {
    base::ByteReader reader(text);
    // Without a separator the whole text is handled as one last piece.
    if (!separator.empty()) {
        while (std::optional<std::string_view> piece = reader.takeUntil(separator)) {
            AddPiece(*piece, false);
        }
    }
    // A pair behind the last separator still counts: "a=1@b=2" split at "@" gives two items. When
    // the text ends with the separator, the empty rest adds nothing.
    AddPiece(reader.restText(), true);
    count_ = static_cast<int>(items_.size());
}

std::optional<std::string> ParameterTable::Name(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= scanned()) {
        return std::nullopt;
    }
    // With a count set above the list's length this can be the empty slot, which gives an empty
    // name and not nullopt.
    return slot(static_cast<size_t>(index)).name;
}

std::optional<std::string> ParameterTable::Find(std::string_view name) const {
    for (size_t i = 0; i < scanned(); ++i) {
        const ParameterItem& item = slot(i);
        if (item.state != kParameterSection && item.name == name) {
            return item.value;
        }
    }
    return std::nullopt;
}

std::optional<std::string> ParameterTable::FindInSection(std::string_view tag,
                                                         std::string_view name) const {
    bool inSection = false;
    for (size_t i = 0; i < scanned(); ++i) {
        const ParameterItem& item = slot(i);
        if (item.state == kParameterSection) {
            // Each header decides anew, and a part of its name is enough: the tag "cam" matches
            // both "[cam1]" and "[cam2]". Items before the first header belong to no section.
            inSection = item.name.find(tag) != std::string::npos;
        } else if (inSection && item.name == name) {
            return item.value;
        }
    }
    return std::nullopt;
}

bool ParameterTable::Set(std::string_view name, std::string_view value) {
    // Writing goes straight into the list, so the walk must also stop at its real end when the
    // count was set higher.
    size_t limit = std::min(scanned(), items_.size());
    for (size_t i = 0; i < limit; ++i) {
        ParameterItem& item = items_[i];
        if (item.state != kParameterSection && item.name == name) {
            item.value = Field(value);
            // The item is marked even when the new value equals the old one, so Join will include
            // it.
            item.state = kParameterChanged;
            return true;
        }
    }
    return false;
}

bool ParameterTable::AddChanged(std::string_view name, std::string_view value) {
    if (!Append({std::string(name), std::string(value), kParameterChanged})) {
        return false;
    }
    count_ = static_cast<int>(items_.size());
    return true;
}

bool ParameterTable::SetInSection(std::string_view tag, std::string_view name,
                                  std::string_view value) {
    bool inSection = false;
    bool sectionFound = false;
    size_t limit = std::min(scanned(), items_.size());
    for (size_t i = 0; i < limit; ++i) {
        ParameterItem& item = items_[i];
        if (item.state == kParameterSection) {
            inSection = item.name.find(tag) != std::string::npos;
            // Remembers a match after later headers have ended the section, so that no second
            // header is appended.
            sectionFound = sectionFound || inSection;
        } else if (inSection && item.name == name) {
            item.value = Field(value);
            item.state = kParameterChanged;
            return true;
        }
    }
    // A header not among the scanned slots is not found either, as for the
    // lookups. Appending needs room for everything that is added.
    size_t needed = sectionFound ? 1 : 2;
    // Room is checked before anything is appended, so a header never goes in without its item.
    // With 199 items, a new item in a known section fits, but a new section needs two slots and is
    // refused.
    if (items_.size() + needed > kSlots) {
        return false;
    }
    if (!sectionFound) {
        Append({"[" + std::string(tag) + "]", "", kParameterSection});
    }
    Append({std::string(name), std::string(value), kParameterChanged});
    count_ = static_cast<int>(items_.size());
    return true;
}

std::optional<std::string> ParameterTable::Join(std::string_view separator) const {
    bool lineJoin = separator == "\r\n";
    std::string joined;
    for (size_t i = 0; i < scanned(); ++i) {
        const ParameterItem& item = slot(i);
        // Headers pass this test because their state is neither unchanged nor empty-named, which
        // keeps the changed items under their sections.
        if (item.name.empty() || item.state == kParameterUnchanged) {
            continue;
        }
        if (lineJoin && (HasLineBreak(item.name) || HasLineBreak(item.value))) {
            return std::nullopt;
        }
        joined += item.name;
        if (item.state != kParameterSection) {
            joined += '=';
            joined += item.value;
        }
        joined += separator;
        // The separator is included in the length: 9999 characters pass, 10000 do not.
        if (joined.size() > kJoinLimit) {
            return std::nullopt;
        }
    }
    return joined;
}

}  // namespace pv::http
