/*
 * Picks a control's font by size mode and scales places and column widths by the ratio of a panel
 * to the reference panel.
 */
#include "pv/viewer/core/font_scaling.h"

#include <cmath>

namespace pv::viewer {

// A FontSize of 0 is replaced by 9 in the shared state itself, so later readers see 9 too. A mode
// outside 0 to 2 keeps ControlFont's default size.
ControlFont FontForSizeMode(GlobalState& state, int sizeMode) {
    if (state.FontSize == 0) {
        state.FontSize = 9;
    }
    ControlFont font;
    font.name = state.Font;
    switch (sizeMode) {
        case 0:
            font.size = state.FontSize;
            break;
        case 1:
            font.size = state.FontSize1;
            break;
        case 2:
            font.size = state.FontSize2;
            break;
        default:
            break;
    }
    font.weight = state.FontWeight;
    font.charSet = state.FontCharSet;
    return font;
}

PanelScale PanelRatioOf(float widthTwips, float heightTwips) {
    return {widthTwips / kReferencePanelWidthTwips, heightTwips / kReferencePanelHeightTwips};
}

ControlPlace ScalePlace(const ControlPlace& place, const PanelScale& ratio) {
    return {place.left * ratio.X, place.top * ratio.Y, place.width * ratio.X,
            place.height * ratio.Y};
}

// In the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
std::int32_t RoundHalfEven(double value) {
    return static_cast<std::int32_t>(std::nearbyint(value));
}

std::int32_t ListPanelFontSize(float fontSize2) {
    return RoundHalfEven(fontSize2);
}

// Width 101 at ratio 1.5 gives 151.5, which rounds to 152.
std::int32_t ScaledColumnWidth(std::int32_t width, const PanelScale& ratio) {
    return RoundHalfEven(static_cast<double>(static_cast<float>(width) * ratio.X));
}

}  // namespace pv::viewer
