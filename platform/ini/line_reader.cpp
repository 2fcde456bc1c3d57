/*
 * Walks the buffer once from front to back, handing out views into it, so the buffer must outlive
 * them.
 */
#include "line_reader.h"

namespace pv::ini {

LineReader::LineReader(std::string_view data, std::size_t max_line_length)
    : data_(data), max_line_length_(max_line_length) {}

std::optional<std::string_view> LineReader::NextLine() {
    // A line end at the very end of the buffer adds no further line; a blank line gives an empty
    // view, not nullopt.
    while (pos_ < data_.size()) {
        const std::size_t start = pos_;
        std::size_t end = start;
        while (end < data_.size() && data_[end] != '\n' && data_[end] != '\r') {
            ++end;
        }
        // Step over the line end: CR LF counts as one.
        pos_ = end;
        if (pos_ < data_.size()) {
            const bool cr = data_[pos_] == '\r';
            ++pos_;
            if (cr && pos_ < data_.size() && data_[pos_] == '\n') {
                ++pos_;
            }
        }
        // The line end is not counted, and a line of exactly the limit passes.
        if (end - start > max_line_length_) {
            overflowed_ = true;
            ++skipped_;
            continue;
        }
        return data_.substr(start, end - start);
    }
    return std::nullopt;
}

}  // namespace pv::ini
