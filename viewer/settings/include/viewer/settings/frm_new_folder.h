// The dialog that asks for the name of a new folder. OK is offered only for
// a name that makes a folder inside the one shown: not empty, without "/",
// and not "." or "..".
#pragma once

#include <QDialog>

#include <string>
#include <string_view>

#include "pv/viewer/core/global_state.h"

class QLineEdit;
class QPushButton;

namespace pv::viewer {

bool NewFolderNameAllowed(std::string_view name);

class frmNewFolder : public QDialog {
public:
    frmNewFolder(GlobalState& state, QWidget* owner);

    QLineEdit* txtNewFolder = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    // The name as typed; "" after Cancel.
    std::string NewFolderPath;
};

}  // namespace pv::viewer
