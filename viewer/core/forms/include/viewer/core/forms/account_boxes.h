// The controls of the viewer's two account dialogs (the operator login and
// the camera login): a user name and a password box with their labels, OK
// (the default button) and Cancel, laid out on a fixed 300 x 130 dialog and
// given the configured font.
#pragma once

#include "pv/viewer/core/global_state.h"

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pv::viewer {

struct AccountBoxes {
    QLabel* userLabel = nullptr;
    QLineEdit* user = nullptr;
    QLabel* passwordLabel = nullptr;
    QLineEdit* password = nullptr;  // shown as "*"
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
};

// `userLabelName` is the user label's object name; both boxes take at most
// `maxLength` characters.
AccountBoxes MakeAccountBoxes(QDialog& dialog, const char* userLabelName, int maxLength,
                              GlobalState& state);

}  // namespace pv::viewer
