/*
 * Runs modal Qt dialogs over the window a handle stands for and gives back the outcome in standard
 * C++ types. Each function looks up the owner widget, builds its dialog on the stack and blocks in
 * exec, whose nested event loop keeps posted events flowing meanwhile.
 */
#include "platform/window/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

#include "handle_table.h"

namespace pv::window {

namespace {

// A handle of 0, one already removed or a device context gives null, and the dialog then has no
// parent.
QWidget* OwnerWidget(Handle owner) {
    return owner != 0 ? detail::HandleTable::instance().widget(owner) : nullptr;
}

}  // namespace

void ShowMessageBox(Handle owner, const std::string& text, const std::string& title) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title),
                    QString::fromStdString(text), QMessageBox::Ok, OwnerWidget(owner));
    box.exec();
}

std::optional<std::string> ChooseFolder(Handle owner, const std::string& title) {
    QFileDialog dialog(OwnerWidget(owner), QString::fromStdString(title));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> ChooseSaveFile(Handle owner, const std::string& filter) {
    // "Description|pattern" pairs become Qt's "Description (pattern)" lines.
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList filters;
    // Only the even parts are kept, since Qt reads the pattern from the parentheses: "JPG Files
    // (*.jpg)|*.jpg" splits in two and yields the one filter "JPG Files (*.jpg)".
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        filters << parts[i];
    }
    QFileDialog dialog(OwnerWidget(owner));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters(filters);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace pv::window
