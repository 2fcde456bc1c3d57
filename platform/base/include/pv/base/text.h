// Small text helpers every layer needs once: comparing without regard to
// ASCII letter case, as HTTP header names, INI section and key names,
// automation member names and ProgIDs are compared (bytes outside A-Z and
// a-z compare as they are), and trimming blanks.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pv::base {

char ToLowerAscii(char c);
std::string ToLowerAscii(std::string_view text);

bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix);
bool EndsWithIgnoreCase(std::string_view text, std::string_view suffix);
// Offset of the first occurrence of `needle` in `text` at or behind `from`.
std::optional<std::size_t> FindIgnoreCase(std::string_view text, std::string_view needle,
                                          std::size_t from = 0);

// The text without blanks and tabs at either end.
std::string_view TrimBlanks(std::string_view text);

}  // namespace pv::base
