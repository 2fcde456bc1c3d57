/*
 * Turns the text of a Markdown table into Row records. ParseTable picks the lines that look like
 * rows and gives each to ParseRow, which cuts it into cells and checks them from left to right; a
 * method's fourth cell goes on to ParseSignature. The first thing wrong ends that row with a
 * reason, passed up through the `why` pointer, while the other rows are still read. The helpers
 * work on views into the caller's text, and only what is stored in a Row is copied.
 */
#include "member_rows.h"

#include <charconv>

namespace pv::membertable {

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // A carriage return is dropped at the end only, so text with CRLF line ends reads the same.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Gives at least one part, and empty parts are kept: "a||b" cut at "|" gives "a", "" and "b". The
// separator must not be empty, or `from` would never advance.
std::vector<std::string_view> Split(std::string_view s, std::string_view separator) {
    std::vector<std::string_view> parts;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(separator, from);
        if (at == std::string_view::npos) {
            parts.push_back(s.substr(from));
            return parts;
        }
        parts.push_back(s.substr(from, at - from));
        from = at + separator.size();
    }
}

// Returns false so that a bool parser can fail in one statement; a null `why` drops the reason.
bool Fail(std::string* why, std::string text) {
    if (why != nullptr)
        *why = std::move(text);
    return false;
}

// "long pVal" -> type and name.
bool TypeAndName(std::string_view text, Param& p) {
    text = Trim(text);
    // The last space divides the two, so a type may have several words: "unsigned long pVal" gives
    // "unsigned long" and "pVal".
    const size_t space = text.rfind(' ');
    if (space == std::string_view::npos || space == 0 || space + 1 == text.size()) {
        return false;
    }
    p.type = std::string(Trim(text.substr(0, space)));
    p.name = std::string(text.substr(space + 1));
    return true;
}

bool ParseSignature(std::string_view text, Row& row, std::string* why) {
    const size_t at = text.find("; result: ");
    if (at == std::string_view::npos) {
        return Fail(why, "a method without \"; result: \"");
    }
    const std::string_view params = Trim(text.substr(0, at));
    // 10 is the length of "; result: ".
    const std::string_view result = Trim(text.substr(at + 10));
    if (params != "none") {
        // "in long mode, out long size" gives two items; the direction word is cut off each before
        // type and name are read.
        for (std::string_view item : Split(params, ", ")) {
            item = Trim(item);
            Param p;
            if (item.starts_with("in ")) {
                p.dir = Direction::In;
                item.remove_prefix(3);
            } else if (item.starts_with("out ")) {
                p.dir = Direction::Out;
                item.remove_prefix(4);
            } else {
                return Fail(why, "a parameter without in or out: " + std::string(item));
            }
            if (!TypeAndName(item, p)) {
                return Fail(why, "a parameter without type and name: " + std::string(item));
            }
            row.params.push_back(std::move(p));
        }
    }
    if (result != "none") {
        Param r;
        r.dir = Direction::Retval;
        if (!TypeAndName(result, r)) {
            return Fail(why, "a result without type and name: " + std::string(result));
        }
        // The result goes last, after the parameters, and the comparison by position relies on
        // that.
        row.params.push_back(std::move(r));
    }
    return true;
}

}  // namespace

std::optional<Row> ParseRow(std::string_view line, std::string* why) {
    line = Trim(line);
    if (!line.starts_with("|")) {
        Fail(why, "not a table row");
        return std::nullopt;
    }
    // The leading bar is dropped first. The closing bar leaves an empty last part, so four closed
    // columns make five parts. Cells after the fourth are not read.
    const std::vector<std::string_view> cells = Split(line.substr(1), "|");
    if (cells.size() < 5) {
        Fail(why, "fewer than four columns");
        return std::nullopt;
    }
    Row row;
    const std::string_view id = Trim(cells[0]);
    if (!id.starts_with("0x") || id.size() < 3) {
        Fail(why, "a DISPID that is not hexadecimal");
        return std::nullopt;
    }
    // from_chars takes no "0x" prefix, so reading starts two characters in. The end check refuses
    // "0x4g", and the error code refuses a number too large for int32_t, such as 0x80000000.
    const auto [end, ec] = std::from_chars(id.data() + 2, id.data() + id.size(), row.dispid, 16);
    if (ec != std::errc() || end != id.data() + id.size()) {
        Fail(why, "a DISPID that is not hexadecimal");
        return std::nullopt;
    }
    std::string_view name = Trim(cells[1]);
    // Three characters are the least that leave a name between the backticks.
    if (name.size() < 3 || name.front() != '`' || name.back() != '`') {
        Fail(why, "a member name not in backticks");
        return std::nullopt;
    }
    row.name = std::string(name.substr(1, name.size() - 2));
    const std::string_view kind = Trim(cells[2]);
    if (kind == "get") {
        row.get = true;
    } else if (kind == "put") {
        row.put = true;
    } else if (kind == "get/put") {
        row.get = row.put = true;
    } else if (kind == "method") {
        row.method = true;
    } else {
        Fail(why, "an unknown kind: " + std::string(kind));
        return std::nullopt;
    }
    const std::string_view signature = Trim(cells[3]);
    if (row.method) {
        if (!ParseSignature(signature, row, why)) {
            return std::nullopt;
        }
    } else {
        if (signature.empty() || signature.find(' ') != std::string_view::npos) {
            Fail(why, "a property type that is not one word");
            return std::nullopt;
        }
        row.propertyType = std::string(signature);
    }
    return row;
}

ParseResult ParseTable(std::string_view text) {
    ParseResult result;
    for (std::string_view line : Split(text, "\n")) {
        // Headings, separator lines and prose are passed over without an error; indentation does
        // not matter, but the single space after the bar does.
        if (!Trim(line).starts_with("| 0x")) {
            continue;
        }
        std::string why;
        if (auto row = ParseRow(line, &why)) {
            result.rows.push_back(std::move(*row));
        } else {
            result.errors.push_back(why + ": " + std::string(line));
        }
    }
    return result;
}

}  // namespace pv::membertable
