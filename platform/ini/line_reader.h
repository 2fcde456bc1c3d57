// Bounds-checked reader that hands out the lines of a text buffer. A line
// longer than the limit is not handed out; the reader marks the overflow
// (sticky) and skips to the next line, so hostile input never reads past the
// buffer and never yields an unbounded line.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace pv::ini {

class LineReader {
public:
    LineReader(std::string_view data, std::size_t max_line_length);

    // The next line without its end (LF, CR LF or a lone CR); empty when the
    // buffer is used up. Over-long lines are skipped and counted.
    std::optional<std::string_view> NextLine();

    bool Overflowed() const { return overflowed_; }
    std::size_t SkippedLines() const { return skipped_; }

private:
    std::string_view data_;
    std::size_t pos_ = 0;
    std::size_t max_line_length_;
    bool overflowed_ = false;
    std::size_t skipped_ = 0;
};

}  // namespace pv::ini
