/*
 * Asks for the name of a new folder and leaves it in NewFolderPath; the folder itself is made by
 * the caller. OK can be pressed only while the typed name passes NewFolderNameAllowed, a rule that
 * callers can use as well.
 */
#include "viewer/settings/frm_new_folder.h"

#include <QLineEdit>
#include <QPushButton>

#include "pv/viewer/core/language_file.h"
#include "viewer/core/forms/control_fonts.h"

namespace pv::viewer {

namespace {

constexpr std::string_view kSection = "frmNewFolder";

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

bool NewFolderNameAllowed(std::string_view name) {
    // The name must be a single path component: "a/b" would lead into another folder, "." is the
    // folder itself and ".." its parent.
    return !name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..";
}

frmNewFolder::frmNewFolder(GlobalState& state, QWidget* owner) : QDialog(owner) {
    setObjectName("frmNewFolder");
    setWindowTitle("New Folder");
    setFixedSize(300, 100);
    if (owner != nullptr) {
        setWindowIcon(owner->windowIcon());
    }
    txtNewFolder = new QLineEdit(this);
    txtNewFolder->setObjectName("txtNewFolder");
    txtNewFolder->setGeometry(10, 12, 280, 24);
    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(110, 60, 85, 26);
    cmdOK->setDefault(true);
    // The box starts empty, and textChanged fires only on an edit, so the button has to start
    // disabled.
    cmdOK->setEnabled(false);
    cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    cmdCancel->setGeometry(205, 60, 85, 26);

    for (QWidget* control : std::initializer_list<QWidget*>{txtNewFolder, cmdOK, cmdCancel}) {
        ApplyFontAndScale(*control, 0, true, false, true, state, nullptr);
    }
    LanguageFile file;
    // When no language file loads, the English texts set above stay.
    if (file.Load(state.LanguageFolder)) {
        setWindowTitle(Q(file.Text(kSection, "Caption")));
        cmdOK->setText(Q(file.Text(kSection, "cmdOK")));
        cmdCancel->setText(Q(file.Text(kSection, "cmdCancel")));
    }
    connect(txtNewFolder, &QLineEdit::textChanged, this, [this](const QString& text) {
        cmdOK->setEnabled(NewFolderNameAllowed(text.toStdString()));
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        // The name is stored before accept() ends the dialog, so it is there when the caller goes
        // on.
        NewFolderPath = txtNewFolder->text().toStdString();
        accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        // An empty path tells the caller that no name was given, since the name rule refuses it.
        NewFolderPath.clear();
        reject();
    });
}

}  // namespace pv::viewer
