// The entries of the newer wireless page's lists and the caption of its
// third authentication choice, per camera family. The texts come from
// Config.ini when it was there at start and otherwise from the built-in
// texts (the designed captions), so a list always has its family's form and
// each position always carries the family's code.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "wizard/pages/wireless_form.h"
#include "wizard/pages/wizard_context.h"

class QComboBox;

namespace pv::wizard {

// The form of the newer pages for a camera family (CameraSettings.Protocol):
// none for the families those pages do not serve.
std::optional<WirelessForm> NewerFormOf(std::int32_t protocol);

// The built-in text of a key of section Page5 or Page6; empty for another.
std::string_view BuiltInWirelessText(std::string_view section, std::string_view key);
// The text of a key of section Page5 or Page6: Config.ini's when the file
// was there at start, else the built-in one.
std::string WirelessText(const WizardContext& context, std::string_view section,
                         std::string_view key);

// Empties the list and fills it with the texts of the keys, none selected;
// the list's handling does not run.
void FillList(const WizardContext& context, QComboBox& list, std::string_view section,
              std::initializer_list<std::string_view> keys);
// Selects the position when the list has it, else nothing; the list's
// handling runs when the selection changes.
void SelectPosition(QComboBox& list, int position);

}  // namespace pv::wizard
