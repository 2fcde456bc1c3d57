/*
 * Parses the small text language for the look of a skin part and its colour values. A look is a
 * run of word triples, a command, its value and a closing "-", so "Image open - BgColor 255 -"
 * sets the image name to open and the background to 255. ParseLook cuts the text into words and
 * walks them three at a time, handing colours to ParseColour. The first problem stops it with an
 * error that quotes the look.
 */
#include "platform/ui/look_text.h"

#include <charconv>
#include <vector>

namespace pv::ui {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i])) {
            ++i;
        }
        std::size_t start = i;
        while (i < text.size() && !IsBlank(text[i])) {
            ++i;
        }
        if (i > start) {
            words.push_back(text.substr(start, i - start));
        }
    }
    return words;
}

std::string Quoted(std::string_view word) {
    return "\"" + std::string(word) + "\"";
}

}  // namespace

bool IsBlankLook(std::string_view text) {
    return Words(text).empty();
}

std::optional<uint32_t> ParseColour(std::string_view text) {
    int base = 10;
    // With more than two characters required, a bare "&H" stays in the decimal branch and fails
    // there at the "&". "&HFF" loses its prefix and reads as 255.
    if (text.size() > 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
        text.remove_prefix(2);
        base = 16;
    }
    if (text.empty()) {
        return std::nullopt;
    }
    uint64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // The end check refuses trailing characters, as in "12px", and ec reports an overflow of the
    // 64-bit value.
    if (ec != std::errc() || end != text.data() + text.size() || value > 0xFFFFFF) {
        return std::nullopt;
    }
    return static_cast<uint32_t>(value);
}

LookParse ParseLook(std::string_view text) {
    LookParse result;
    const std::vector<std::string_view> words = Words(text);
    std::size_t i = 0;
    // A blank look has no words and succeeds with nothing set. A repeated command overwrites the
    // earlier value.
    while (i < words.size()) {
        const std::string_view command = words[i];
        if (command != "Image" && command != "BgColor") {
            result.error = "unknown look word " + Quoted(command) + " in look " + Quoted(text);
            return result;
        }
        if (i + 2 >= words.size() || words[i + 2] != "-") {
            result.error =
                Quoted(command) + " needs one value and a closing \"-\" in look " + Quoted(text);
            return result;
        }
        const std::string_view value = words[i + 1];
        if (value == "-") {
            result.error = Quoted(command) + " has no value in look " + Quoted(text);
            return result;
        }
        if (command == "Image") {
            result.look.image = std::string(value);
        } else {
            const auto colour = ParseColour(value);
            if (!colour) {
                result.error = "bad colour " + Quoted(value) + " in look " + Quoted(text) +
                               " (a value 0 to 16777215, or &H0 to &HFFFFFF)";
                return result;
            }
            result.look.bgColor = *colour;
        }
        i += 3;
    }
    return result;
}

}  // namespace pv::ui
