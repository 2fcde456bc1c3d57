/*
 * Puts ini texts into a dialog by matching keys against object names, so the controls must exist
 * and be named before LoadDialogTexts runs. DialogText serves single texts under the same test for
 * the file's presence.
 */
#include "wizard/access/dialog_texts.h"

#include <QAbstractButton>
#include <QLabel>
#include <QWidget>

namespace pv::wizard {

void LoadDialogTexts(QWidget& dialog, const WizardState& state, const ini::IniFile& configIni,
                     std::string_view section, std::initializer_list<std::string_view> keys) {
    if (!state.ConfigIniPresent) {
        return;
    }
    for (std::string_view key : keys) {
        const QString text = QString::fromStdString(configIni.Read(section, key));
        // A view carries no terminator, so its length is passed along.
        const QString name = QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
        // The dialog's own name is tried first, then labels, then buttons; a key that matches none
        // is skipped.
        if (dialog.objectName() == name) {
            dialog.setWindowTitle(text);
        } else if (auto* label = dialog.findChild<QLabel*>(name)) {
            label->setText(text);
        } else if (auto* button = dialog.findChild<QAbstractButton*>(name)) {
            button->setText(text);
        }
    }
}

std::string DialogText(const WizardState& state, const ini::IniFile& configIni,
                       std::string_view section, std::string_view key, std::string designed) {
    if (!state.ConfigIniPresent) {
        return designed;
    }
    return configIni.Lookup(section, key).value_or(std::move(designed));
}

}  // namespace pv::wizard
