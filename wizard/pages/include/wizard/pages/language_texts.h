// The wizard's texts from Config.ini: the window caption, one key per
// control of each page (a label's caption, a button's tool tip, a list
// header or list item), and the 27 message texts. Without the file nothing
// changes: the designed texts stay and every message is empty.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "wizard/pages/wizard_context.h"

namespace pv::wizard {

// What a page key feeds.
enum class TextTarget {
    Caption,    // a label's caption
    ToolTip,    // a button's tool tip
    Header,     // a column header of the camera list (index: the column)
    ListItem,   // an item of a list that is emptied before its first key (index: the item)
    FirstItem,  // item 0 of a list whose other items stay
};

struct PageTextKey {
    int page;  // section "Page<page>"
    std::string_view key;
    TextTarget target;
    std::string_view control;  // the control fed
    int controlIndex;          // its index in its array; -1 for none
    int item;                  // the column or item; -1 for none
};

// The page keys in the order they are read (Page1 to Page10).
const std::vector<PageTextKey>& PageTextKeys();

// True when every text has been set; false when Config.ini was not there at
// start (nothing is done) or a control could not take its text (the texts
// set so far stay).
bool LoadLanguageTexts(WizardContext& context);

}  // namespace pv::wizard
