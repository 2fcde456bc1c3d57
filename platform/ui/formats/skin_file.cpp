/*
 * Turns the INI text of a skin into a SkinParse holding the design size, fonts, looks, images and
 * a flat list of elements. ParseSkin parses the text into a document and runs a Reader over it,
 * which copies what it needs into its result. The order of the steps matters: image names must be
 * collected before a look can be checked against them, and a parent element must be read before
 * its children. Unknown sections and keys become warnings, while a failed check ends the parse
 * with a message and no partial skin.
 */
#include "platform/ui/skin_file.h"

#include <charconv>
#include <unordered_map>
#include <unordered_set>

#include "pv/ini/ini_document.h"

namespace pv::ui {

namespace {

// The trailing blank belongs to the prefix, so a section such as [Elements] does not count as an
// element and is reported as unknown.
constexpr std::string_view kElementPrefix = "Element ";

constexpr auto Trim = ini::IniDocument::TrimBlanks;
constexpr auto Fold = ini::IniDocument::FoldName;
constexpr auto EqualsFolded = ini::IniDocument::SameName;

// The value of the word in a table of words, compared without regard to case.
template <class T>
std::optional<T> WordValue(std::string_view word,
                           std::initializer_list<std::pair<std::string_view, T>> table) {
    for (const auto& [name, value] : table) {
        if (EqualsFolded(word, name)) {
            return value;
        }
    }
    return std::nullopt;
}

// Returns views into the text, each trimmed, and keeps empty parts: "a,,b" gives three parts and
// an empty text gives one empty part. ParseFont relies on this to refuse stray commas.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        parts.push_back(Trim(text.substr(start, at == std::string_view::npos ? at : at - start)));
        if (at == std::string_view::npos) {
            return parts;
        }
        start = at + 1;
    }
}

// Splits at spaces and then at tabs, dropping the empty parts that runs of blanks leave behind.
// The words still point into the text passed in, which ReadImages uses to compute an offset, so
// that text must outlive them.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    for (std::string_view part : Split(text, ' ')) {
        for (std::string_view word : Split(part, '\t')) {
            if (!word.empty()) {
                words.push_back(word);
            }
        }
    }
    return words;
}

// Accepts a whole decimal number from low to high, both included, with blanks around it. Trailing
// characters, an empty text and a value too large for int all give nullopt; from_chars also takes
// no leading plus sign.
std::optional<int> ParseInt(std::string_view text, int low, int high) {
    text = Trim(text);
    int value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < low ||
        value > high) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> ParsePointSize(std::string_view text) {
    text = Trim(text);
    double value = 0;
    // from_chars ignores the locale, so the decimal separator is a point on every system.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Written as !(value > 0) rather than value <= 0 because from_chars can read "nan", for which
    // every ordered comparison is false. Infinity is caught by the upper limit of 1000.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !(value > 0) ||
        value > 1000) {
        return std::nullopt;
    }
    return value;
}

// "left top width height" with the bounds of a skin.
std::optional<SkinRect> ParseRect(std::string_view text) {
    const std::vector<std::string_view> words = Words(text);
    if (words.size() != 4) {
        return std::nullopt;
    }
    // The position may be negative, the size may be zero but not negative. Callers with stricter
    // needs, such as ReadImages, check the result again.
    const auto left = ParseInt(words[0], -kMaxSkinExtent, kMaxSkinExtent);
    const auto top = ParseInt(words[1], -kMaxSkinExtent, kMaxSkinExtent);
    const auto width = ParseInt(words[2], 0, kMaxSkinExtent);
    const auto height = ParseInt(words[3], 0, kMaxSkinExtent);
    if (!left || !top || !width || !height) {
        return std::nullopt;
    }
    return SkinRect{*left, *top, *width, *height};
}

// Reads "family,size" followed by style words in any order and letter case. "Arial,9.5,bold" gives
// the family Arial, 9.5 points and bold. A trailing comma leaves an empty last part, which is
// neither style word and fails the whole font.
std::optional<SkinFontDef> ParseFont(std::string_view text) {
    const std::vector<std::string_view> parts = Split(text, ',');
    if (parts.size() < 2 || parts[0].empty()) {
        return std::nullopt;
    }
    SkinFontDef font;
    font.family = std::string(parts[0]);
    const auto size = ParsePointSize(parts[1]);
    if (!size) {
        return std::nullopt;
    }
    font.pointSize = *size;
    for (std::size_t i = 2; i < parts.size(); ++i) {
        if (EqualsFolded(parts[i], "Bold")) {
            font.bold = true;
        } else if (EqualsFolded(parts[i], "Italic")) {
            font.italic = true;
        } else {
            return std::nullopt;
        }
    }
    return font;
}

std::optional<TextAlign> ParseAlign(std::string_view word) {
    return WordValue<TextAlign>(
        word,
        {{"Left", TextAlign::Left}, {"Center", TextAlign::Center}, {"Right", TextAlign::Right}});
}

std::string Where(std::string_view section, std::string_view key) {
    return "[" + std::string(section) + "] " + std::string(key);
}

// Holds the state of one parse: the document, the skin built so far and the lookups that later
// sections need. Read moves the result out at its end, so a Reader serves for a single call.
class Reader {
public:
    explicit Reader(const ini::IniDocument& doc) : doc_(doc) {}

    SkinParse Read() {
        if (!ReadSkinSection() || !ReadImages()) {
            return Fail();
        }
        // The root look is stored while [Skin] is read but checked only here, because CheckLook
        // needs the image names that ReadImages collects.
        if (std::string problem = CheckLook(result_.skin.rootLook); !problem.empty()) {
            Error("[Skin] Look: " + problem);
            return Fail();
        }
        // Elements are read in the order in which the document lists its sections, and that order
        // decides which parents an element may name.
        for (std::string_view section : doc_.SectionNames()) {
            if (EqualsFolded(section, "Skin") || EqualsFolded(section, "Images")) {
                continue;
            }
            if (section.size() <= kElementPrefix.size() ||
                !EqualsFolded(section.substr(0, kElementPrefix.size()), kElementPrefix)) {
                result_.skin.warnings.push_back("unknown section [" + std::string(section) +
                                                "] ignored");
                continue;
            }
            if (!ReadElement(section)) {
                return Fail();
            }
        }
        return std::move(result_);
    }

private:
    // Builds a fresh result that carries only the message, so a caller never receives half a skin
    // or its warnings along with an error.
    SkinParse Fail() {
        SkinParse failed;
        failed.error = result_.error;
        return failed;
    }

    // Returns false so that a reading step can record its message and give up in one return
    // statement; Read then turns that false into Fail().
    bool Error(std::string message) {
        result_.error = std::move(message);
        return false;
    }

    bool ReadSkinSection() {
        // Size is looked up before the loop because it is required, and the loop below skips it so
        // that it is not reported as an unknown key.
        const auto size = doc_.Find("Skin", "Size");
        if (!size) {
            return Error("[Skin] Size is missing (the design size, \"width height\")");
        }
        const std::vector<std::string_view> words = Words(*size);
        std::optional<int> width, height;
        // With any other number of words both values stay unset, so a wrong count and a number out
        // of range end in the same message. Zero is refused here, unlike in the Rect of an
        // element.
        if (words.size() == 2) {
            width = ParseInt(words[0], 1, kMaxSkinExtent);
            height = ParseInt(words[1], 1, kMaxSkinExtent);
        }
        if (!width || !height) {
            return Error("[Skin] Size: \"" + std::string(*size) +
                         "\" is not \"width height\" of 1 to " + std::to_string(kMaxSkinExtent));
        }
        result_.skin.width = *width;
        result_.skin.height = *height;
        for (const auto& [key, value] : doc_.Entries("Skin")) {
            if (EqualsFolded(key, "Size")) {
                continue;
            }
            if (EqualsFolded(key, "Font")) {
                result_.skin.font = ParseFont(value);
                if (!result_.skin.font) {
                    return Error(Where("Skin", key) + ": \"" + std::string(value) +
                                 "\" is not \"family,size[,Bold][,Italic]\"");
                }
            } else if (EqualsFolded(key, "Look")) {
                result_.skin.rootLook = std::string(value);
            } else {
                result_.skin.warnings.push_back("unknown key " + Where("Skin", key) + " ignored");
            }
        }
        return true;
    }

    bool ReadImages() {
        for (const auto& [name, value] : doc_.Entries("Images")) {
            const std::string where = Where("Images", name);
            // Looks are split into words at blanks, so a name containing one could never be
            // referred to.
            if (name.find_first_of(" \t") != std::string_view::npos) {
                return Error(where + ": an image name holds no blanks");
            }
            // ParseLook takes "-" as the closing mark and refuses it as a value.
            if (name == "-") {
                return Error(where + ": \"-\" cannot name an image");
            }
            const std::vector<std::string_view> words = Words(value);
            std::optional<SkinRect> rect;
            // The last four words are the numbers and everything before them is the sheet, whose
            // name may therefore contain blanks. At least five words are needed for a sheet name
            // to be left over.
            if (words.size() >= 5) {
                std::string numbers;
                for (std::size_t i = words.size() - 4; i < words.size(); ++i) {
                    numbers += std::string(words[i]) + " ";
                }
                rect = ParseRect(numbers);
            }
            // ParseRect allows negative positions and empty sizes, which make no sense for a
            // cut-out of a sheet. A missing rect is tested first, which also guarantees the five
            // words that the offset below depends on.
            if (!rect || rect->left < 0 || rect->top < 0 || rect->width < 1 || rect->height < 1) {
                return Error(where + ": \"" + std::string(value) +
                             "\" is not \"sheet x y width height\" with x, y from 0 and a size "
                             "of at least 1 x 1");
            }
            // The sheet's name is everything before the four numbers.
            const std::size_t numbersAt =
                static_cast<std::size_t>(words[words.size() - 4].data() - value.data());
            SkinImageDef image{std::string(name), std::string(Trim(value.substr(0, numbersAt))),
                               *rect};
            // The name is added to the set before the image is moved into the list, since the move
            // may leave it empty.
            imageNames_.insert(image.name);
            result_.skin.images.push_back(std::move(image));
        }
        return true;
    }

    bool ReadElement(std::string_view section) {
        SkinElementDef element;
        element.name = std::string(Trim(section.substr(kElementPrefix.size())));
        if (element.name.empty()) {
            return Error("[" + std::string(section) + "]: the element has no name");
        }
        bool hasRect = false;
        std::optional<int> dockSize;
        // Keys may come in any order, so rules that involve several keys wait until the loop has
        // ended.
        for (const auto& [key, value] : doc_.Entries(section)) {
            const std::string where = Where(section, key);
            if (EqualsFolded(key, "Parent")) {
                // Only elements already read are in the index, so an element cannot name itself or
                // a later one. A parent thus has a smaller index than its children, and the tree
                // can hold no cycle.
                const auto parent = elementIndex_.find(Fold(Trim(value)));
                if (parent == elementIndex_.end()) {
                    return Error(where + ": no element \"" + std::string(value) +
                                 "\" is defined above this one");
                }
                element.parent = static_cast<int>(parent->second);
                // The depth follows from the stored depth of the parent, without walking up the
                // chain, and is limited by kMaxSkinDepth.
                element.depth = result_.skin.elements[parent->second].depth + 1;
                if (element.depth > kMaxSkinDepth) {
                    return Error(where + ": elements nest deeper than " +
                                 std::to_string(kMaxSkinDepth) + " levels");
                }
            } else if (EqualsFolded(key, "Rect")) {
                const auto rect = ParseRect(value);
                if (!rect) {
                    return Error(where + ": \"" + std::string(value) +
                                 "\" is not \"left top width height\" (sizes 0 to " +
                                 std::to_string(kMaxSkinExtent) + ")");
                }
                element.rect = *rect;
                hasRect = true;
            } else if (EqualsFolded(key, "Dock")) {
                const auto dock = ParseDock(Trim(value));
                if (!dock) {
                    return Error(where + ": \"" + std::string(value) +
                                 "\" is not Top, Bottom, Left, Right or Fill");
                }
                element.dock = *dock;
            } else if (EqualsFolded(key, "Size")) {
                // Kept as an optional beside the element so that an explicit Size=0 can be told
                // from a missing Size after the loop.
                dockSize = ParseInt(value, 0, kMaxSkinExtent);
                if (!dockSize) {
                    return Error(where + ": \"" + std::string(value) +
                                 "\" is not a thickness of 0 to " + std::to_string(kMaxSkinExtent));
                }
            } else if (EqualsFolded(key, "Look") || EqualsFolded(key, "Extra")) {
                // The look is parsed here only to find mistakes early and to check its image. What
                // is stored is the text itself, so its user has to parse it again.
                if (std::string problem = CheckLook(value); !problem.empty()) {
                    return Error(where + ": " + problem);
                }
                (EqualsFolded(key, "Look") ? element.look : element.extra) = std::string(value);
            } else if (EqualsFolded(key, "Text")) {
                element.text = std::string(value);
            } else if (EqualsFolded(key, "Font")) {
                element.font = ParseFont(value);
                if (!element.font) {
                    return Error(where + ": \"" + std::string(value) +
                                 "\" is not \"family,size[,Bold][,Italic]\"");
                }
            } else if (EqualsFolded(key, "TextColor")) {
                const auto colour = ParseColour(Trim(value));
                if (!colour) {
                    return Error(where + ": \"" + std::string(value) + "\" is not a colour value");
                }
                element.textColour = *colour;
            } else if (EqualsFolded(key, "Align")) {
                const auto align = ParseAlign(Trim(value));
                if (!align) {
                    return Error(where + ": \"" + std::string(value) +
                                 "\" is not Left, Center or Right");
                }
                element.align = *align;
            } else if (EqualsFolded(key, "Level")) {
                const auto level = ParseInt(value, 0, 255);
                if (!level) {
                    return Error(where + ": \"" + std::string(value) + "\" is not 0 to 255");
                }
                element.level = *level;
            } else if (EqualsFolded(key, "Flags")) {
                const auto flags = ParseInt(value, 0, 0x7FFFFFFF);
                if (!flags) {
                    return Error(where + ": \"" + std::string(value) + "\" is not a flag value");
                }
                element.flags = *flags;
            } else if (EqualsFolded(key, "Hint")) {
                element.hint = std::string(value);
            } else if (EqualsFolded(key, "ToolTip")) {
                element.toolTip = std::string(value);
            } else {
                result_.skin.warnings.push_back("unknown key " + where + " ignored");
            }
        }
        // ParseDock never yields None, so any valid Dock key satisfies this test without a Rect.
        if (element.dock == Dock::None && !hasRect) {
            return Error("[" + std::string(section) + "]: the element needs a Rect or a Dock");
        }
        // Dock=Top without Size fails, but Dock=Fill passes without one and gets a dockSize of 0
        // below.
        if (element.dock != Dock::None && element.dock != Dock::Fill && !dockSize) {
            return Error("[" + std::string(section) + "]: a docked border needs its Size");
        }
        element.dockSize = dockSize.value_or(0);
        // The current size of the list is the index the element is about to get, so this must come
        // before push_back. It must also precede the move, which may empty the name.
        elementIndex_.emplace(Fold(element.name), result_.skin.elements.size());
        result_.skin.elements.push_back(std::move(element));
        return true;
    }

    // Empty when the look parses and names only images of the skin.
    std::string CheckLook(std::string_view look) const {
        // An empty look, or one with only a background colour, passes without an image lookup.
        const LookParse parsed = ParseLook(look);
        if (!parsed) {
            return parsed.error;
        }
        if (!parsed.look.image.empty() && !imageNames_.contains(parsed.look.image)) {
            return "no image \"" + parsed.look.image + "\" in the skin's [Images]";
        }
        return {};
    }

    // Only a reference: the document must live until Read has returned, as the local one in
    // ParseSkin does.
    const ini::IniDocument& doc_;
    SkinParse result_;
    // Compared exactly, letter case included, unlike the element names in the index below.
    std::unordered_set<std::string> imageNames_;
    std::unordered_map<std::string, std::size_t> elementIndex_;  // folded name -> element
};

}  // namespace

// Does not trim the word itself, so ReadElement passes it trimmed. An unknown word gives nullopt,
// not Dock::None.
std::optional<Dock> ParseDock(std::string_view word) {
    return WordValue<Dock>(word, {{"Top", Dock::Top},
                                  {"Bottom", Dock::Bottom},
                                  {"Left", Dock::Left},
                                  {"Right", Dock::Right},
                                  {"Fill", Dock::Fill}});
}

SkinParse ParseSkin(std::string_view text) {
    const ini::IniDocument doc = ini::IniDocument::Parse(text);
    return Reader(doc).Read();
}

}  // namespace pv::ui
