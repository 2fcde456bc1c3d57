// The repair dialogs' texts from their own section of Config.ini, read only
// when the file was there at the program's start. Each key names a control
// of the dialog (its objectName); the key named after the dialog itself gives
// its caption. As for the main window, a key the file lacks gives the empty
// text. Without the file the designed texts stay.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "pv/ini/ini_file.h"
#include "wizard/core/wizard_state.h"

class QWidget;

namespace pv::wizard {

void LoadDialogTexts(QWidget& dialog, const WizardState& state, const ini::IniFile& configIni,
                     std::string_view section, std::initializer_list<std::string_view> keys);

// One text of a section that no control shows (a message of our own): the
// file's value when the file was there and holds the key, else `designed`.
std::string DialogText(const WizardState& state, const ini::IniFile& configIni,
                       std::string_view section, std::string_view key, std::string designed);

}  // namespace pv::wizard
