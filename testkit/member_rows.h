// Reads the rows of a member table written as a Markdown table
// (| DISPID | member | kind | type, or parameters and result | effect |) into
// plain records, so a test can hold a control's member table against it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pv::membertable {

enum class Direction { In, Out, Retval };

struct Param {
    std::string type;
    std::string name;
    Direction dir = Direction::In;
    bool operator==(const Param&) const = default;
};

struct Row {
    int32_t dispid = 0;
    std::string name;
    bool get = false, put = false, method = false;
    std::string propertyType;   // properties
    std::vector<Param> params;  // methods: in order, the result last as Retval
};

struct ParseResult {
    std::vector<Row> rows;
    std::vector<std::string> errors;  // one per row that could not be read
};

// One table row ("| 0x4 | `ProbeDevice` | method | in long mode, ...; result:
// long pVal | ... |"); nullopt with a reason when it is malformed.
std::optional<Row> ParseRow(std::string_view line, std::string* why = nullptr);

// Every line of the text that starts with "| 0x" is a row.
ParseResult ParseTable(std::string_view text);

}  // namespace pv::membertable
