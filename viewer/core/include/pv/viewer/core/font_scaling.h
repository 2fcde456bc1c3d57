// The program's font and the scaling of the settings controls, as numbers:
// which size a size mode selects, the panel ratio of the reference panel, the
// scaled place and size of a control and the list panel's figures. The
// widgets apply them (viewer/core/forms).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pv/viewer/core/global_state.h"

namespace pv::viewer {

// The design size of the reference panel in twips (650 x 490 pixels at 15
// twips per pixel).
inline constexpr float kReferencePanelWidthTwips = 9750;
inline constexpr float kReferencePanelHeightTwips = 7350;

// The font every control gets: name, size (none: the size stays), weight and
// character set; underline, italic and strikethrough are always off.
struct ControlFont {
    std::string name;
    std::optional<float> size;
    std::int32_t weight = 400;
    std::int32_t charSet = 0;
};

// The font of size mode 0 (FontSize), 1 (FontSize1) or 2 (FontSize2); any
// other mode leaves the size unchanged. A FontSize of 0 becomes 9 in the
// state, for this and every later call.
ControlFont FontForSizeMode(GlobalState& state, int sizeMode);

// PanelRatio from the reference panel's size in twips.
PanelScale PanelRatioOf(float widthTwips, float heightTwips);

struct ControlPlace {
    float left = 0;
    float top = 0;
    float width = 0;
    float height = 0;
    bool operator==(const ControlPlace&) const = default;
};

// Place and size multiplied by the ratio, as single-precision products.
ControlPlace ScalePlace(const ControlPlace& place, const PanelScale& ratio);

// Rounds to the nearest whole number, an exact half to the even neighbour.
std::int32_t RoundHalfEven(double value);

// The list panel's font size (the rounded FontSize2) and a column width
// scaled by the ratio's X.
std::int32_t ListPanelFontSize(float fontSize2);
std::int32_t ScaledColumnWidth(std::int32_t width, const PanelScale& ratio);

}  // namespace pv::viewer
