/*
 * Turns packed message box styles and bar-separated file filters into lists a dialog can use. The
 * low four bits of a style choose the buttons, the next but one group of four the default among
 * them.
 */
#include "platform/ui/runtime.h"

namespace pv::ui {

std::vector<MsgBoxResult> ButtonsOf(int style) {
    switch (style & 0xF) {
        case vbOKOnly:
            return {vbOK};
        case vbOKCancel:
            return {vbOK, vbCancel};
        case vbAbortRetryIgnore:
            return {vbAbort, vbRetry, vbIgnore};
        case vbYesNoCancel:
            return {vbYes, vbNo, vbCancel};
        case vbYesNo:
            return {vbYes, vbNo};
        case vbRetryCancel:
            return {vbRetry, vbCancel};
        default:
            // An unknown button group gives an empty list, which DefaultAnswerOf answers with
            // vbOK.
            return {};
    }
}

MsgBoxResult DefaultAnswerOf(int style) {
    const std::vector<MsgBoxResult> buttons = ButtonsOf(style);
    if (buttons.empty()) {
        return vbOK;
    }
    // Bits 8 to 11 hold a zero-based button index: with vbYesNo, 0x100 gives vbNo, while 0x200 is
    // past the two buttons and falls back to vbYes.
    const std::size_t index = static_cast<std::size_t>((style >> 8) & 0xF);
    return index < buttons.size() ? buttons[index] : buttons.front();
}

std::vector<std::string> NameFiltersOf(std::string_view filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The test is <= so that an empty filter or a trailing bar still yields an empty last part.
    while (start <= filter.size()) {
        std::size_t bar = filter.find('|', start);
        if (bar == std::string_view::npos) {
            bar = filter.size();
        }
        parts.emplace_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<std::string> filters;
    // Parts go in pairs, description then patterns; a last part without a partner is dropped.
    // "All|*.*" becomes "All (*.*)".
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns = parts[i + 1];
        for (char& c : patterns) {
            if (c == ';') {
                c = ' ';
            }
        }
        const std::string& description = parts[i];
        const std::string suffix = "(" + patterns + ")";
        // A description that already names its patterns is used as it is.
        const bool named =
            description.size() >= suffix.size() &&
            description.compare(description.size() - suffix.size(), suffix.size(), suffix) == 0;
        filters.push_back(named ? description : description + " " + suffix);
    }
    return filters;
}

}  // namespace pv::ui
