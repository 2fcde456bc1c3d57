/*
 * Turns an element id and a look number into a change on the main skin, and reads back whether an
 * element is shown disabled or lies under the mouse cursor. The element's name and its look texts
 * come from the same row of the skin button table, so an id outside the table ends in an exception
 * before any look changes. The disabled test compares the image now on the screen with the word
 * cut from the disabled look's text.
 */
#include "viewer/commands/skin_buttons.h"

#include <stdexcept>

#include "platform/ui/skin_element.h"
#include "viewer/core/forms/frm_main.h"

namespace pv::viewer {

namespace {

const SkinButtonRecord& Row(const ViewerContext& context, int id) {
    if (id < 0 || id >= kSkinElements) {
        throw std::out_of_range("no skin element " + std::to_string(id));
    }
    return context.state.SkinButtonTable[static_cast<std::size_t>(id)];
}

}  // namespace

ui::SkinElement& MainSkinElement(ViewerContext& context, int id) {
    return context.form.sknMain().RootElement().ElementByName(Row(context, id).ElementName);
}

void ShowBtnBitmap(ViewerContext& context, int id, int look) {
    const SkinButtonRecord& row = Row(context, id);
    if (look < 0 || look >= kSkinStateColumns) {
        throw std::out_of_range("no look " + std::to_string(look));
    }
    MainSkinElement(context, id).ApplyLook(row.StateTexts[static_cast<std::size_t>(look)]);
}

std::optional<std::string> DisabledWord(std::string_view disabledText) {
    constexpr std::size_t kWordStart = 6;  // the seventh character
    // In "Image PT-S_D -" the search starts at index 6 and finds the blank at 12, which leaves six
    // characters.
    const std::size_t blank = disabledText.find(' ', kWordStart);
    if (blank == std::string_view::npos || blank == kWordStart) {
        return std::nullopt;
    }
    return std::string(disabledText.substr(kWordStart, blank - kWordStart));
}

bool ShowsDisabledImage(const SkinButtonRecord& record, const ui::SkinElement& element) {
    const std::optional<std::string> word = DisabledWord(record.StateTexts[kLookDisabled]);
    // Without a word to compare, the element counts as not disabled, whatever it shows.
    return word && element.CurrentImage() == *word;
}

bool CursorOver(const ViewerContext& context, const ui::SkinElement& element) {
    const ui::Point cursor = context.runtime.CursorPosition();
    const QRect rect = element.AbsoluteRect();
    const QPoint topLeft = context.form.sknMain().mapToGlobal(rect.topLeft());
    const int left = topLeft.x();
    const int top = topLeft.y();
    // With left 100 and width 20, x from 101 to 119 is inside.
    return left < cursor.x && cursor.x < left + rect.width() && top < cursor.y &&
           cursor.y < top + rect.height();
}

}  // namespace pv::viewer
