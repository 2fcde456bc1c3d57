// The CGI parameter table: the name=value items of a camera's configuration
// page (with section headers in square brackets), the lookups and changes by
// name and section, and the text joined for posting the changes back.
//
// The table holds at most 200 items; names and values are cut at their
// 64-byte fields (63 characters). Nothing is ever read or written past the
// table: the count the host may put is kept within it, and an item that no
// longer fits is refused.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv::http {

enum ParameterState : int {
    kParameterUnchanged = 0,  // read from the camera
    kParameterChanged = 1,    // changed or added by the host
    kParameterSection = 2,    // section header: the name is "[...]"
};

struct ParameterItem {
    std::string name;
    std::string value;
    int state = kParameterUnchanged;
    bool operator==(const ParameterItem&) const = default;
};

class ParameterTable {
public:
    static constexpr size_t kSlots = 200;
    static constexpr size_t kFieldChars = 63;   // name and value fields less the terminator
    static constexpr size_t kJoinLimit = 9999;  // the reply store that receives the joined text

    // Empties the list; the count becomes 0.
    void Clear();
    // Splits `text` at `separator` into items appended to the list (see the
    // cpp for the piece rules); the count becomes the number of items.
    void Split(std::string_view text, std::string_view separator);

    // ParameterNum: the number of slots the lookups scan.
    int count() const { return count_; }
    // A host's put, kept within 0 to 200.
    void setCount(int count);
    // Slot i of the table: an item of the list or an empty slot.
    const ParameterItem& slot(size_t index) const;
    const std::vector<ParameterItem>& items() const { return items_; }

    // Name of slot index when 0 <= index < count.
    std::optional<std::string> Name(int index) const;
    // Value of the first ordinary item named exactly `name`.
    std::optional<std::string> Find(std::string_view name) const;
    // Value of `name` within the sections whose header contains `tag`.
    std::optional<std::string> FindInSection(std::string_view tag, std::string_view name) const;
    // Changes the first ordinary item named `name`; false when there is none.
    bool Set(std::string_view name, std::string_view value);
    // Changes `name` within the section `tag`, or appends it (and the section
    // header when no header contains `tag`). False only when the table has
    // no room for what must be appended.
    bool SetInSection(std::string_view tag, std::string_view name, std::string_view value);

    // The changed items and every section header, each followed by the
    // separator. nullopt when the text would pass the reply store, or when
    // the separator is CR LF and a joined name or value holds CR or LF (it
    // would add lines of its own to the body).
    std::optional<std::string> Join(std::string_view separator) const;

private:
    bool Append(ParameterItem item);
    void AddPiece(std::string_view piece, bool last);
    size_t scanned() const;  // slots the lookups scan: count within the table

    std::vector<ParameterItem> items_;
    int count_ = 0;
};

}  // namespace pv::http
