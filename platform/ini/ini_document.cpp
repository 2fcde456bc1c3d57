/*
 * Parses, edits and writes INI text held in memory. Sections and entries sit in vectors in file
 * order, and beside them hash maps lead from the folded name to a position, so lookups ignore
 * letter case while output keeps the order. Vector and map must change together: appending adds to
 * both, and removing a section rebuilds the section map. Parse accepts some names that Set
 * refuses, and Serialize leaves those out. Views returned by the lookups point into the stored
 * strings and hold only until the document changes or goes away.
 */
#include "pv/ini/ini_document.h"

#include "line_reader.h"
#include "pv/base/text.h"

namespace pv::ini {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view text) {
    return IniDocument::TrimBlanks(text);
}

std::string Fold(std::string_view text) {
    return IniDocument::FoldName(text);
}

bool HasLineBreakOrNul(std::string_view text) {
    // The explicit length makes the NUL part of the set; without it the literal would end there.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A value written in double quotes (because of its blanks at either end or a
// leading quote) is read without them.
std::string_view Unquote(std::string_view value) {
    // Two characters are needed so that a lone quote is not taken for both ends. Just one pair is
    // removed: ""a"" is read as "a" with its quotes.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace

IniDocument IniDocument::Parse(std::string_view text) {
    IniDocument doc;
    // Left in place, the mark would become part of the first line and hide a section header there.
    if (text.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        text.remove_prefix(kUtf8Bom.size());
    }
    LineReader reader(text, kMaxLineLength);
    // Keys before the first section header belong to a section without a
    // name, which no reader asks for.
    std::size_t current = doc.sections_.size();
    while (auto raw = reader.NextLine()) {
        const std::string_view line = Trim(*raw);
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // The name ends at the first ']' and the rest of the line is ignored; without a ']' it
            // runs to the end of the line. For "[cam] x" the bracket is at 4, so 3 characters are
            // taken, and "[cam" gives the same name.
            const std::size_t close = line.find(']');
            const std::string_view name = Trim(line.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            // A repeated header leads back to the first section of that name, so the keys under it
            // join that section.
            Section& section = doc.SectionFor(name);
            // Kept as a position because appending a section can move the whole vector, which
            // would leave a reference dangling.
            current = static_cast<std::size_t>(&section - doc.sections_.data());
            continue;
        }
        // Only the first '=' divides the line: "a=b=c" is key "a" with value "b=c".
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = Trim(line.substr(0, equals));
        if (key.empty()) {
            continue;
        }
        // True only for a key that comes before the first header; the nameless section is made at
        // that point, so a file without such keys has none.
        if (current >= doc.sections_.size()) {
            current = static_cast<std::size_t>(&doc.SectionFor("") - doc.sections_.data());
        }
        // Trimming comes before unquoting, so blanks outside the quotes go and those inside stay.
        doc.AddEntry(doc.sections_[current], key,
                     std::string(Unquote(Trim(line.substr(equals + 1)))));
    }
    // Counts over-long lines only, not those ignored above for their content.
    doc.skipped_lines_ = reader.SkippedLines();
    return doc;
}

IniDocument::Section& IniDocument::SectionFor(std::string_view name) {
    auto folded = Fold(name);
    if (auto it = section_index_.find(folded); it != section_index_.end()) {
        return sections_[it->second];
    }
    // The size before the append is the position the new section will have. The returned reference
    // holds until the next section is added or removed.
    section_index_.emplace(std::move(folded), sections_.size());
    sections_.push_back(Section{std::string(name), {}, {}});
    return sections_.back();
}

// The first value of a key stays: when the folded key is already in the map, the new value is
// dropped. Set therefore replaces an existing value itself.
void IniDocument::AddEntry(Section& section, std::string_view key, std::string value) {
    auto [it, inserted] = section.index.try_emplace(Fold(key), section.entries.size());
    if (inserted) {
        section.entries.push_back(Entry{std::string(key), std::move(value)});
    }
}

std::optional<std::string_view> IniDocument::Find(std::string_view section,
                                                  std::string_view key) const {
    const auto s = section_index_.find(Fold(section));
    if (s == section_index_.end()) {
        return std::nullopt;
    }
    const Section& found = sections_[s->second];
    const auto k = found.index.find(Fold(key));
    if (k == found.index.end()) {
        return std::nullopt;
    }
    return std::string_view(found.entries[k->second].value);
}

std::string IniDocument::FoldName(std::string_view name) {
    return base::ToLowerAscii(name);
}

bool IniDocument::SameName(std::string_view a, std::string_view b) {
    return base::EqualsIgnoreCase(a, b);
}

std::string_view IniDocument::TrimBlanks(std::string_view text) {
    return base::TrimBlanks(text);
}

bool IniDocument::HasSection(std::string_view name) const {
    return section_index_.contains(Fold(name));
}

bool IniDocument::RemoveSection(std::string_view name) {
    const auto found = section_index_.find(Fold(name));
    if (found == section_index_.end()) {
        return false;
    }
    sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(found->second));
    // The sections behind the removed one have moved down by one, so their stored positions are
    // stale: after removing the first of three, the second sits at 0. The map is built again from
    // the vector.
    section_index_.clear();
    for (std::size_t i = 0; i < sections_.size(); ++i) {
        section_index_.try_emplace(Fold(sections_[i].name), i);
    }
    return true;
}

std::vector<std::string_view> IniDocument::SectionNames() const {
    std::vector<std::string_view> names;
    for (const Section& section : sections_) {
        // Skips the nameless section, so the list can be shorter than SectionCount().
        if (IsValidSectionName(section.name)) {
            names.emplace_back(section.name);
        }
    }
    return names;
}

std::vector<std::pair<std::string_view, std::string_view>> IniDocument::Entries(
    std::string_view section) const {
    std::vector<std::pair<std::string_view, std::string_view>> entries;
    const auto s = section_index_.find(Fold(section));
    if (s != section_index_.end()) {
        for (const Entry& entry : sections_[s->second].entries) {
            entries.emplace_back(entry.key, entry.value);
        }
    }
    return entries;
}

bool IniDocument::IsValidSectionName(std::string_view name) {
    // Accepts what Parse would read back unchanged: blanks at the ends would be trimmed, and "a]b"
    // would come back as "a".
    return !name.empty() && name == Trim(name) && !HasLineBreakOrNul(name) &&
           name.find(']') == std::string_view::npos;
}

bool IniDocument::IsValidKeyName(std::string_view name) {
    // An '=' would cut the key short, and a leading '[', ';' or '#' would turn its line into a
    // header or a comment. The empty test comes first because front() needs a character.
    return !name.empty() && name == Trim(name) && !HasLineBreakOrNul(name) &&
           name.find('=') == std::string_view::npos && name.front() != '[' && name.front() != ';' &&
           name.front() != '#';
}

bool IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    // Both names are tested before SectionFor, which would otherwise leave a new empty section
    // behind for a refused key.
    if (!IsValidSectionName(section) || !IsValidKeyName(key)) {
        return false;
    }
    Section& target = SectionFor(section);
    if (auto it = target.index.find(Fold(key)); it != target.index.end()) {
        // The entry keeps its place and the spelling of its key; only the value changes.
        target.entries[it->second].value = std::string(value);
    } else {
        AddEntry(target, key, std::string(value));
    }
    return true;
}

std::string IniDocument::EncodeValue(std::string_view value) {
    std::string out(value);
    for (char& c : out) {
        if (c == '\r' || c == '\n' || c == '\0') {
            c = ' ';
        }
    }
    // Tested after the replacement, since a line break at the end is a blank by now: "x" with LF
    // is written as "x " in quotes. A quote at the end alone needs nothing, as the reader removes
    // quotes only in pairs.
    const bool needs_quotes =
        !out.empty() && (IsBlank(out.front()) || IsBlank(out.back()) || out.front() == '"');
    return needs_quotes ? '"' + out + '"' : out;
}

// Comments and blank lines of a parsed file do not come back, as Parse stores none. A section
// without keys still gets its header line.
std::string IniDocument::Serialize() const {
    std::string text;
    for (const Section& section : sections_) {
        // Only sections that a reader can name are written; content read
        // before the first header or under an unwritable name is dropped.
        if (!IsValidSectionName(section.name)) {
            continue;
        }
        text += '[';
        text += section.name;
        text += "]\r\n";
        for (const Entry& entry : section.entries) {
            if (!IsValidKeyName(entry.key)) {
                continue;
            }
            text += entry.key;
            text += '=';
            text += EncodeValue(entry.value);
            text += "\r\n";
        }
    }
    return text;
}

}  // namespace pv::ini
