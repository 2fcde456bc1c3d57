// Our skin file format (*.skn), read without any windowing code so that the
// reader can be tested and fuzzed on its own. An INI text file:
//
//   [Skin]
//   Size=1024 768                 design size of the skinned window
//   Look=BgColor 3355443 -        look of the root element (optional)
//   Font=DejaVu Sans,9            default font of text elements (optional)
//
//   [Images]                      named images cut from PNG sheets
//   Power_N=MainSkin.png 0 0 72 32    sheet (relative to the skin file), x y width height
//
//   [Element Group1]              one section per element, in drawing order
//   Rect=20 540 300 200           left top width height, relative to the parent
//
//   [Element Up]
//   Parent=Group1                 an element defined above; default the root
//   Rect=10 10 40 30
//   Look=Image Up_N -             see look_text.h
//
//   [Element Top]
//   Dock=Top                      Top, Bottom, Left, Right or Fill: follows the
//   Size=3                        parent's size; Size is the border's thickness
//
//   [Element Time]
//   Rect=700 20 200 20
//   Text=...                      text elements: Text, Font (family,size[,Bold][,Italic]),
//   TextColor=16777215            TextColor and Align (Left, Center, Right)
//
//   Further element keys: Level (0 shown, 255 hidden and deaf), Flags (16: the
//   hint text is shown as the tool tip), Hint, ToolTip, Extra (a look drawn
//   over the element's own).
//
// Element names are unique without regard to letter case (a second section
// of the same name adds to the first, as everywhere in our INI files) and
// hold no line breaks. Unknown keys are reported as warnings and ignored;
// everything else that is wrong makes the whole file fail with a message
// that names the section and key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/look_text.h"

namespace pv::ui {

// Largest width or height, and largest coordinate, a skin may use.
inline constexpr int kMaxSkinExtent = 16384;
// Deepest nesting of elements (the root's children are at depth 1).
inline constexpr int kMaxSkinDepth = 32;

struct SkinRect {
    int left = 0, top = 0, width = 0, height = 0;
    bool operator==(const SkinRect&) const = default;
};

enum class Dock { None, Top, Bottom, Left, Right, Fill };
enum class TextAlign { Left, Center, Right };

struct SkinFontDef {
    std::string family;
    double pointSize = 0;
    bool bold = false;
    bool italic = false;
};

struct SkinImageDef {
    std::string name;
    std::string sheet;  // file name relative to the skin file's folder
    SkinRect rect;      // in the sheet
};

struct SkinElementDef {
    std::string name;
    int parent = -1;  // index of an earlier element; -1 the root
    int depth = 1;
    SkinRect rect;  // relative to the parent (ignored when docked)
    Dock dock = Dock::None;
    int dockSize = 0;
    std::string look;  // checked: parses, and names only defined images
    std::string extra;
    std::string text;
    std::optional<SkinFontDef> font;
    uint32_t textColour = 0;  // 0x00BBGGRR
    TextAlign align = TextAlign::Left;
    int level = 0;
    int flags = 0;
    std::string hint;
    std::string toolTip;
};

struct SkinDescription {
    int width = 0;
    int height = 0;
    std::string rootLook;
    std::optional<SkinFontDef> font;
    std::vector<SkinImageDef> images;
    std::vector<SkinElementDef> elements;  // file order = drawing order
    std::vector<std::string> warnings;
};

struct SkinParse {
    SkinDescription skin;
    std::string error;  // empty on success
    explicit operator bool() const { return error.empty(); }
};

// Reads the text of a skin file.
SkinParse ParseSkin(std::string_view text);

// "Left", "Top" ... of a dock side; nullopt for another word.
std::optional<Dock> ParseDock(std::string_view word);

}  // namespace pv::ui
