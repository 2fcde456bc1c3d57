/*
 * Fills a fixed-size dialog with user name and password boxes and OK and Cancel buttons, and
 * returns pointers to them. The dialog is the parent of each widget and deletes them, so the
 * pointers must not be used after it is gone. No signal is connected here, so the buttons have no
 * effect until the caller connects them.
 */
#include "viewer/core/forms/account_boxes.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <initializer_list>

#include "viewer/core/forms/control_fonts.h"

namespace pv::viewer {

AccountBoxes MakeAccountBoxes(QDialog& dialog, const char* userLabelName, int maxLength,
                              GlobalState& state) {
    dialog.setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint);
    dialog.setFixedSize(300, 130);
    AccountBoxes boxes;
    boxes.userLabel = new QLabel("&User Name:", &dialog);
    boxes.userLabel->setObjectName(userLabelName);
    boxes.userLabel->setGeometry(12, 14, 100, 22);
    boxes.user = new QLineEdit(&dialog);
    boxes.user->setObjectName("txtUserName");
    boxes.user->setMaxLength(maxLength);
    boxes.user->setGeometry(116, 14, 170, 22);
    // A label acts on the shortcut in its text only when it has a buddy; this lets Alt+U move to
    // the box.
    boxes.userLabel->setBuddy(boxes.user);
    boxes.passwordLabel = new QLabel("&Password:", &dialog);
    boxes.passwordLabel->setObjectName("lblPassword");
    boxes.passwordLabel->setGeometry(12, 46, 100, 22);
    boxes.password = new QLineEdit(&dialog);
    boxes.password->setObjectName("txtPassword");
    boxes.password->setMaxLength(maxLength);
    boxes.password->setEchoMode(QLineEdit::Password);
    boxes.password->setGeometry(116, 46, 170, 22);
    boxes.passwordLabel->setBuddy(boxes.password);
    boxes.ok = new QPushButton("&OK", &dialog);
    boxes.ok->setObjectName("cmdOK");
    // Enter in either text box then presses OK.
    boxes.ok->setDefault(true);
    boxes.ok->setGeometry(116, 88, 80, 28);
    boxes.cancel = new QPushButton("&Cancel", &dialog);
    boxes.cancel->setObjectName("cmdCancel");
    boxes.cancel->setGeometry(206, 88, 80, 28);
    // A control added to this dialog must be listed here too, or it misses the font treatment the
    // others get.
    for (QWidget* control :
         std::initializer_list<QWidget*>{boxes.userLabel, boxes.passwordLabel, boxes.user,
                                         boxes.password, boxes.ok, boxes.cancel}) {
        ApplyFontAndScale(*control, 0, true, false, true, state, nullptr);
    }
    return boxes;
}

}  // namespace pv::viewer
