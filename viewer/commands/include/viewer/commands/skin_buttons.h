// What every procedure that sets the main skin's looks shares: the look
// index of an element, `ShowBtnBitmap` (the one way to give element `id`
// look `look` from the skin button table), the disabled-image test, and
// whether the mouse cursor lies over an element.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "viewer/core/forms/viewer_context.h"

namespace pv::ui {
class SkinElement;
}

namespace pv::viewer {

struct SkinButtonRecord;

// The columns 0 to 3 of the skin button table.
enum SkinLook : int {
    kLookNormal = 0,
    kLookPressed = 1,
    kLookHover = 2,
    kLookDisabled = 3,
};
inline constexpr int kExtraColumn = 4;
inline constexpr int kToolTipColumn = 5;

// Gives element `id` (0 to 34) the text of column `look` (0 to 5) of its row.
// An index outside the table throws std::out_of_range; an element the skin
// lacks or a look it cannot show throws ui::SkinError.
void ShowBtnBitmap(ViewerContext& context, int id, int look);

// The element of row `id` of the skin button table in the main skin.
ui::SkinElement& MainSkinElement(ViewerContext& context, int id);

// The image word of a disabled look text: the characters from the seventh
// up to the next blank ("Image PT-S_D -" gives "PT-S_D"). None when the
// seventh character is a blank or no blank follows it.
std::optional<std::string> DisabledWord(std::string_view disabledText);

// True when the element shows the image of its disabled look.
bool ShowsDisabledImage(const SkinButtonRecord& record, const ui::SkinElement& element);

// True when the mouse cursor lies strictly inside the element's rectangle
// on the screen (a point on an edge is outside).
bool CursorOver(const ViewerContext& context, const ui::SkinElement& element);

}  // namespace pv::viewer
