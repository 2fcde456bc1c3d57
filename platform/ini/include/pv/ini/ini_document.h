// In-memory content of an INI text file: named sections in file order, each
// with its keys and values in order. Section and key names are matched
// without regard to ASCII letter case; the first occurrence of a section or a
// key wins, later duplicates are kept but never found.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pv::ini {

// Longest line the reader accepts; longer lines are skipped.
inline constexpr std::size_t kMaxLineLength = 64 * 1024;

class IniDocument {
public:
    // Builds the content from any bytes. Never fails: lines that are not a
    // section header or a key with a value are ignored.
    static IniDocument Parse(std::string_view text);

    // The value of the key, or empty when the section or key is missing.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const;

    // Sets a key, appending the section and the key when they are missing.
    // The value is stored as given; Serialize() makes it safe for one line.
    // False (and nothing changed) for a section or key name that cannot be
    // written as one line of its kind.
    bool Set(std::string_view section, std::string_view key, std::string_view value);

    // The text of the file: "[section]" lines each followed by "key=value"
    // lines, lines ending with CR LF.
    std::string Serialize() const;

    // Names of the sections that a reader can name, in the order of their
    // first appearance in the text (for files whose order carries meaning).
    std::vector<std::string_view> SectionNames() const;

    // The keys of a section with their values, in file order; empty when the
    // section is missing.
    std::vector<std::pair<std::string_view, std::string_view>> Entries(
        std::string_view section) const;

    bool HasSection(std::string_view name) const;
    // Removes the section of that name with all its keys; false when there is
    // none.
    bool RemoveSection(std::string_view name);

    std::size_t SectionCount() const { return sections_.size(); }
    std::size_t SkippedLines() const { return skipped_lines_; }

    // How the component compares section and key names: without regard to
    // ASCII letter case (pv/base/text.h). FoldName gives the form two equal
    // names share.
    static std::string FoldName(std::string_view name);
    static bool SameName(std::string_view a, std::string_view b);
    // The text without blanks and tabs at either end.
    static std::string_view TrimBlanks(std::string_view text);

    static bool IsValidSectionName(std::string_view name);
    static bool IsValidKeyName(std::string_view name);

    // The form in which a value is written: CR, LF and NUL become blanks, so a
    // value can never start a new line (and so can never inject keys or
    // sections), and a value with blanks at either end or a leading double
    // quote is put in double quotes, which the reader removes again.
    static std::string EncodeValue(std::string_view value);

private:
    struct Entry {
        std::string key;
        std::string value;
    };
    struct Section {
        std::string name;
        std::vector<Entry> entries;
        std::unordered_map<std::string, std::size_t> index;  // folded key -> entry
    };

    Section& SectionFor(std::string_view name);
    void AddEntry(Section& section, std::string_view key, std::string value);

    std::vector<Section> sections_;
    std::unordered_map<std::string, std::size_t> section_index_;  // folded name -> section
    std::size_t skipped_lines_ = 0;
};

}  // namespace pv::ini
