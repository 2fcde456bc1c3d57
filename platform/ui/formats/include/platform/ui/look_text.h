// Look texts of skin elements: what an element shows, as a short command
// text that the programs keep in their tables and hand to ApplyLook.
//
//   look    := { command "-" }
//   command := "Image" <image name> | "BgColor" <colour>
//
// Words are separated by blanks. A colour is a colour value 0x00BBGGRR
// written in decimal ("255" is red) or in hexadecimal after "&H" ("&HFF").
// A look describes the whole look: "BgColor 0 -" fills the element black and
// shows no image; "BgColor 0 - Image Logo -" draws the image over the fill.
// The image named last wins, and so does the colour named last.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pv::ui {

struct Look {
    std::optional<uint32_t> bgColor;  // 0x00BBGGRR
    std::string image;                // empty: no image
    bool operator==(const Look&) const = default;
};

struct LookParse {
    Look look;
    std::string error;  // empty when the text is a look
    explicit operator bool() const { return error.empty(); }
};

LookParse ParseLook(std::string_view text);

// A colour value as the skin files and look texts write it; nullopt when the
// text is not one (or is larger than 0xFFFFFF).
std::optional<uint32_t> ParseColour(std::string_view text);

// True when the text is all blanks (an empty look changes nothing).
bool IsBlankLook(std::string_view text);

}  // namespace pv::ui
